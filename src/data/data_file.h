// Opening the game's data files and its map. Only a regular file opens, and
// the open never waits (a FIFO that nobody writes cannot hold the program).
// A reader takes at most kDataFileMax bytes of a file: what lies past them is
// as if the file ended there. When a file cannot be opened or fails in the
// middle of its reading, data_file_failure says which and why.
#pragma once

#include <cstdio>

constexpr long kDataFileMax = 64 * 1024;

struct DataFileFailure {
  char name[64];  // the file's name as it was asked for; empty while nothing failed
  int error;      // the errno of the failure, or 0 for a file that is not a regular one
};

extern DataFileFailure data_file_failure;

// The open file, or nullptr (data_file_failure then says why).
FILE* OpenDataFile(const char* name);
// Closes the file; 0 (and data_file_failure noted) when its reading had
// failed, else 1.
int CloseDataFile(FILE* file, const char* name);
// One line on standard error: the file, the folder it was looked for in and
// the reason.
void ReportDataFileFailure();
