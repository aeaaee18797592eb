// The terminal back end checked on a real terminal: a child process runs a
// scenario with the game's POSIX back end on a new pseudo-terminal (its
// standard input, output and error, and its controlling terminal), while
// the test types on the master side, reads what the child shows, and tells
// it when to go on through a pipe.
#pragma once

#include <sys/types.h>

#include <string>

struct PtyChild {
  pid_t pid = -1;
  int master = -1;   // the terminal's other side: what the child shows, where the test types
  int go_on = -1;    // the test's end of the pipe the child waits on
  std::string seen;  // everything read from the master so far
};

// Starts the scenario in a child on a terminal of the given size (80 x 25
// unless told), with the back end installed; the child ends with
// exit(the scenario's result).
PtyChild StartOnPty(int (*scenario)(), int columns = 80, int rows = 25);
// In the child: waits until the test says go on.
void WaitForTheTest();
// Types the bytes.
void Type(PtyChild& child, const std::string& bytes);
// Lets the child go on from its WaitForTheTest.
void GoOn(PtyChild& child);
// Reads what the child shows until the text has been seen (false after
// timeout_ms without it).
bool WaitToSee(PtyChild& child, const std::string& text, int timeout_ms = 5000);
// Waits for the child's end: its exit status, or 128 + the signal that ended it.
int Finish(PtyChild& child);
