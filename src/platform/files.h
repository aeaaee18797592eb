// The file operations that differ between systems, for the data files, the
// map and the save. Each system's file is in its back end's folder.
#pragma once

#include <cstdio>

// Opens a file for reading in binary (the readers take CR LF themselves),
// without waiting, and only when it is a regular file. nullptr when it
// cannot be opened, with *error the errno, or 0 for a file that is not a
// regular one.
FILE* OpenRegularFile(const char* name, int* error);

// Writes count bytes to temp_name, makes them durable, and puts the file in
// place of final_name, replacing it, only once all of it is written. On any
// failure the temporary file is removed, final_name is left as it was, the
// result is 0 and *error the errno (a file size limit fails the write, it
// does not end the process); else 1.
int WriteReplacing(const char* final_name, const char* temp_name, const char* bytes, int count,
                   int* error);
