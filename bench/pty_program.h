// For the benches that time a program on a terminal: starts it on a new
// pseudo-terminal of 80 x 30, in a folder, under LANG=C.UTF-8.
#pragma once

#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

// The child's pid, its terminal's other side in *fd; -1 when it cannot start.
inline pid_t StartProgramOnPty(const char* program, const char* folder, int* fd) {
  winsize size = {30, 80, 0, 0};
  pid_t child = forkpty(fd, nullptr, nullptr, &size);
  if (child == 0) {
    if (chdir(folder) != 0) _exit(2);
    setenv("LANG", "C.UTF-8", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(2);
  }
  return child;
}
