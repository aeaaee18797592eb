// Times the Windows battle program's screen as a piped run shows it: the
// program is started with standard output on a pipe (standard input and
// error on NUL), in the working folder, and the time from the first byte it
// sends to the first battle message (the Pawn's attack or the hero's blow,
// whichever comes first) is taken on the performance counter as the bytes
// arrive. Several programs take turns, run after run, so that all meet the
// same load. Prints one line per run: the milliseconds of each program, in
// the order given.
//
//   windows_screen_timer RUNS BATTLE.EXE...
#include <windows.h>
// After windows.h:
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The first message's opening bytes in Shift_JIS: "敵 " and "相手に".
const char kEnemyTurn[] = "\x93\x47\x20";
const char kHeroTurn[] = "\x91\x8a\x8e\xe8\x82\xc9";

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 /
         static_cast<double>(frequency.QuadPart);
}

bool Contains(const char* bytes, size_t count, const char* what) {
  size_t n = strlen(what);
  for (size_t i = 0; i + n <= count; ++i)
    if (memcmp(bytes + i, what, n) == 0) return true;
  return false;
}

// One run; the milliseconds, or a negative value when it failed.
double TimeOneRun(const char* program) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end, write_end;
  if (!CreatePipe(&read_end, &write_end, &inherit, 1 << 16)) return -1;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = nul;
  start.hStdOutput = write_end;
  start.hStdError = nul;
  PROCESS_INFORMATION process;
  char command[MAX_PATH + 2];
  snprintf(command, sizeof command, "%s", program);
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &process))
    return -1;
  CloseHandle(write_end);
  CloseHandle(nul);
  LARGE_INTEGER frequency, first = {}, message = {};
  QueryPerformanceFrequency(&frequency);
  static char seen[1 << 20];
  size_t count = 0;
  bool started = false, found = false;
  for (;;) {
    char chunk[4096];
    DWORD got = 0;
    if (!ReadFile(read_end, chunk, sizeof chunk, &got, nullptr) || got == 0) break;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (!started) first = now;
    started = true;
    if (found) continue;
    // Search the new bytes with what came before them, for a message cut in two.
    size_t keep = count < 8 ? count : 8;
    size_t from = count - keep;
    if (count + got > sizeof seen) break;
    memcpy(seen + count, chunk, got);
    count += got;
    if (Contains(seen + from, count - from, kEnemyTurn) ||
        Contains(seen + from, count - from, kHeroTurn)) {
      message = now;
      found = true;
    }
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(read_end);
  return found ? Milliseconds(first, message, frequency) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: windows_screen_timer RUNS BATTLE.EXE...\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  for (int i = 0; i < runs; ++i) {
    for (int p = 2; p < argc; ++p) {
      double ms = TimeOneRun(argv[p]);
      if (ms < 0) {
        fprintf(stderr, "run %d of %s: no first message\n", i + 1, argv[p]);
        return 1;
      }
      printf(p + 1 < argc ? "%.2f " : "%.2f\n", ms);
    }
    fflush(stdout);
  }
  return 0;
}
