// Runs a program on a pseudo-terminal of 80 x 30 that never answers a
// question (the cursor's place, say), in a folder, under LANG=C.UTF-8:
// once the terminal shows the text awaited, a lone Escape is typed, and the
// program must end by itself, status 0. Every wait is bounded in real time.
// Usage: silent_terminal FOLDER AWAITED PROGRAM [ARGUMENTS...]; says on
// standard output what went wrong, status 1 then.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace {

double NowS() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// What the terminal shows for up to seconds, added to seen, until awaited
// appears (when given); false when the program closed its side.
bool Drain(int fd, std::string* seen, double seconds, const char* awaited) {
  for (double end = NowS() + seconds; NowS() < end;) {
    if (awaited != nullptr && seen->find(awaited) != std::string::npos) return true;
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen->append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: silent_terminal FOLDER AWAITED PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  winsize size = {30, 80, 0, 0};
  int fd;
  pid_t child = forkpty(&fd, nullptr, nullptr, &size);
  if (child == 0) {
    if (chdir(argv[1]) != 0) _exit(2);
    setenv("LANG", "C.UTF-8", 1);
    execvp(argv[3], argv + 3);
    _exit(2);
  }
  if (child < 0) return 2;
  std::string seen;
  bool shown = Drain(fd, &seen, 20, argv[2]) && seen.find(argv[2]) != std::string::npos;
  int status = -1;
  const char* fault = nullptr;
  if (!shown) {
    fault = "it never showed what was awaited";
  } else if (write(fd, "\x1b", 1) != 1) {
    fault = "the Escape could not be typed";
  } else {
    for (double end = NowS() + 20; NowS() < end;) {
      Drain(fd, &seen, 0.1, nullptr);
      if (waitpid(child, &status, WNOHANG) == child) break;
    }
    if (status == -1) fault = "it did not end after the Escape";
  }
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fault = "it ended, not with status 0";
  }
  if (fault == nullptr) return 0;
  printf("%s (%zu bytes shown)\n", fault, seen.size());
  return 1;
}
