#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <wchar.h>
#include <windows.h>

FILE* OpenRegularFile(const char* name, int* error) {
  int fd = _open(name, _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    // A folder does not open at all here: say what it is.
    DWORD attributes = GetFileAttributesA(name);
    bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    *error = folder ? EISDIR : errno;
    return nullptr;
  }
  struct _stat64 info;
  if (_fstat64(fd, &info) != 0) {
    *error = errno;
    _close(fd);
    return nullptr;
  }
  if ((info.st_mode & _S_IFMT) != _S_IFREG) {
    *error = (info.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : 0;
    _close(fd);
    return nullptr;
  }
  FILE* file = _fdopen(fd, "rb");
  if (file == nullptr) {
    *error = errno;
    _close(fd);
  }
  return file;
}

namespace {

// The errno that stands nearest to a Windows error.
int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    default:
      return EIO;
  }
}

bool Wide(const char* name, wchar_t* out, int capacity) {
  return MultiByteToWideChar(CP_ACP, 0, name, -1, out, capacity) > 0;
}

constexpr int kPathMax = 1024;  // a save's paths, in UTF-16 units

// The file the save replaces: the one name leads to through any links (a
// symbolic link, a junction on the way), or name itself while no file is
// there.
void SaveTarget(const wchar_t* name, wchar_t* out) {
  HANDLE file = CreateFileW(name, FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  DWORD n = 0;
  if (file != INVALID_HANDLE_VALUE) {
    n = GetFinalPathNameByHandleW(file, out, kPathMax, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
  }
  if (n == 0 || n >= kPathMax) wcscpy(out, name);
}

// The attributes the old file hands on to the new one (read-only is not
// among them: such a file is not replaced).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

// Windows has no permission bits: a file's read-only attribute stands for
// them, and the other attributes the player may have set (hidden, say)
// are kept. MoveFileExW onto a read-only file fails on Windows (wine lets
// it through): such a file is refused before anything is written, so the
// save says "Permission denied" on both, and a failed MoveFileExW (the
// attribute set meanwhile, the file held open by another program) removes
// the new file and leaves the old one.
int WriteReplacing(const char* name, const char* bytes, int count, int* error) {
  wchar_t asked[kPathMax], target[kPathMax], temp[kPathMax + 40];
  if (!Wide(name, asked, kPathMax)) {
    *error = EINVAL;
    return 0;
  }
  SaveTarget(asked, target);
  DWORD attributes = GetFileAttributesW(target);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    *error = EACCES;
    return 0;
  }
  DWORD kept = attributes != INVALID_FILE_ATTRIBUTES ? attributes & kKeptAttributes : 0;
  // A new file under a name of its own: the target's, the process and an
  // attempt; a name taken already (by a leftover, a link, another run) is
  // passed over for the next. CREATE_NEW never opens what is there.
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD code = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    _snwprintf(temp, sizeof temp / sizeof temp[0], L"%ls.%lu-%d.new", target,
               static_cast<unsigned long>(GetCurrentProcessId()), attempt);
    temp[sizeof temp / sizeof temp[0] - 1] = 0;
    file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      code = GetLastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) break;
    }
  }
  if (file == INVALID_HANDLE_VALUE) {
    *error = ErrnoOf(code);
    return 0;
  }
  DWORD written = 0;
  bool ok = WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) &&
            written == static_cast<DWORD>(count) && FlushFileBuffers(file);
  code = ok ? 0 : GetLastError();
  ok = CloseHandle(file) && ok;
  // Replaced in one step; the old file is never deleted first.
  ok = ok && MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok && code == 0) code = GetLastError();
  if (!ok) {
    DeleteFileW(temp);
    *error = ErrnoOf(code);
    return 0;
  }
  *error = 0;
  return 1;
}

int ProgramFolder(char* out, int capacity) {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 0;
  wchar_t* slash = wcsrchr(path, L'\\');
  if (slash == nullptr) return 0;
  *slash = 0;
  // In the system's code page, as the files are opened; a folder whose name
  // it cannot hold is not looked in.
  BOOL lost = FALSE;
  int bytes = WideCharToMultiByte(CP_ACP, 0, path, -1, out, capacity, nullptr, &lost);
  return bytes > 0 && !lost ? 1 : 0;
}

namespace {

// Appends a text of the ANSI code page (a file name, a reason) to a line.
int AppendNarrow(wchar_t* line, int length, int capacity, const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, line + length, capacity - length);
  return n > 0 ? length + n - 1 : length;  // the count less the terminating zero
}

int AppendWide(wchar_t* line, int length, int capacity, const wchar_t* text) {
  while (*text != 0 && length < capacity - 1) line[length++] = *text++;
  line[length] = 0;
  return length;
}

}  // namespace

void ReportUnreadableFile(const char* name, const char* beside, const char* reason) {
  static wchar_t folder[32768];
  DWORD n = GetCurrentDirectoryW(sizeof folder / sizeof folder[0], folder);
  if (n == 0 || n >= sizeof folder / sizeof folder[0]) AppendWide(folder, 0, 2, L"?");
  static wchar_t line[32768 + 256];
  const int capacity = sizeof line / sizeof line[0];
  line[0] = 0;
  int length = AppendWide(line, 0, capacity, L"cannot read ");
  length = AppendNarrow(line, length, capacity, name);
  length = AppendWide(line, length, capacity, L" in ");
  length = AppendWide(line, length, capacity, folder);
  if (beside != nullptr) {
    length = AppendWide(line, length, capacity, L" nor in ");
    length = AppendNarrow(line, length, capacity, beside);
  }
  length = AppendWide(line, length, capacity, L": ");
  length = AppendNarrow(line, length, capacity, reason);
  length = AppendWide(line, length, capacity, L"\n");
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode, written;
  if (GetConsoleMode(err, &mode)) {
    WriteConsoleW(err, line, static_cast<DWORD>(length), &written, nullptr);
    return;
  }
  static char bytes[(32768 + 256) * 2];
  int count = WideCharToMultiByte(932, 0, line, length, bytes, sizeof bytes, nullptr, nullptr);
  if (count > 0) WriteFile(err, bytes, static_cast<DWORD>(count), &written, nullptr);
}
