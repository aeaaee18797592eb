/*
 * Runs a scenario in a forked child on a new pseudo-terminal and lets the parent drive it.
 * StartOnPty keeps the master side and the write end of a pipe; Type and GoOn write to them, while
 * WaitToSee and Finish drain the master into seen. Nothing here clears seen, so a text shown
 * earlier matches at once. Finish comes last, because it closes both descriptors.
 */
#include "pty_support.h"

#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "platform/console_backend.h"

namespace {
int child_go_on = -1;  // in the child: its end of the pipe
}  // namespace

PtyChild StartOnPty(int (*scenario)(), int columns, int rows) {
  PtyChild child;
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return child;
  struct winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // Text left in a stdio buffer would be copied by the fork and come out twice, the second time
  // when the child exits.
  fflush(nullptr);
  child.pid = forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid == 0) {
    close(pipe_ends[1]);
    child_go_on = pipe_ends[0];
    UseConsoleBackend(&PlatformConsoleBackend());
    exit(scenario());
  }
  close(pipe_ends[0]);
  child.go_on = pipe_ends[1];
  return child;
}

void WaitForTheTest() {
  char byte;
  // A signal only restarts the read; a byte, the closing of the pipe or another error ends the
  // wait.
  while (read(child_go_on, &byte, 1) < 0 && errno == EINTR) {
  }
}

void Type(PtyChild& child, const std::string& bytes) {
  if (write(child.master, bytes.data(), bytes.size()) < 0) perror("typing");
}

void GoOn(PtyChild& child) {
  if (write(child.go_on, "g", 1) < 0) perror("go on");
}

bool WaitToSee(PtyChild& child, const std::string& text, int timeout_ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (child.seen.find(text) == std::string::npos) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    until - std::chrono::steady_clock::now())
                                    .count());
    if (left <= 0) return false;
    struct pollfd p = {child.master, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, where the time left is worked out anew.
    if (poll(&p, 1, left) <= 0) continue;
    char bytes[4096];
    ssize_t n = read(child.master, bytes, sizeof bytes);
    if (n <= 0) return child.seen.find(text) != std::string::npos;
    child.seen.append(bytes, static_cast<size_t>(n));
  }
  return true;
}

int Finish(PtyChild& child) {
  // Read on meanwhile: a child whose terminal is full would never end.
  int status = 0;
  for (;;) {
    pid_t done = waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) break;
    // The child is not expected to show this text, so the call just drains the master for up to 20
    // ms between two checks.
    WaitToSee(child, "\x01never", 20);
  }
  // What it wrote last may still be on its way through the terminal: read
  // to the end, when the terminal's last other user has closed it.
  for (;;) {
    struct pollfd p = {child.master, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) break;
    char bytes[4096];
    ssize_t n = read(child.master, bytes, sizeof bytes);
    if (n <= 0) break;
    child.seen.append(bytes, static_cast<size_t>(n));
  }
  close(child.master);
  close(child.go_on);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}
