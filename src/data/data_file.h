// Opening the game's data files and its map. A file is looked for in the
// working folder and, when it is not there, beside the program, so that a
// game unpacked into a folder of its own starts from anywhere; the working
// folder comes first, so that a file there is always the one used. Only a
// regular file opens, and the open never waits (a FIFO that nobody writes
// cannot hold the program). A reader takes at most kDataFileMax bytes of a
// file: what lies past them is as if the file ended there. When a file
// cannot be opened or fails in the middle of its reading, data_file_failure
// says which and why.
#pragma once

#include <cstdio>

constexpr long kDataFileMax = 64 * 1024;
constexpr int kDataPathMax = 4096;

struct DataFileFailure {
  char name[64];              // the file's name as it was asked for; empty while nothing failed
  int error;                  // the errno of the failure, or 0 for a file that is not a regular one
  int looked_beside;          // 1: it was looked for beside the program too
  char beside[kDataPathMax];  // the program's folder, then
};

extern DataFileFailure data_file_failure;
// Where the last file that opened was found: its bare name in the working
// folder, or its path beside the program.
extern char data_file_path[kDataPathMax];

// The open file, or nullptr (data_file_failure then says why).
FILE* OpenDataFile(const char* name);
// Closes the file; 0 (and data_file_failure noted) when its reading had
// failed, else 1.
int CloseDataFile(FILE* file, const char* name);
// One line on standard error: the file, the folders it was looked for in
// and the reason.
void ReportDataFileFailure();
