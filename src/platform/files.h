// The file operations that differ between systems, for the data files, the
// map and the save. Each system's file is in its back end's folder.
#pragma once

#include <cstdio>

// Opens a file for reading in binary (the readers take CR LF themselves),
// without waiting, and only when it is a regular file. nullptr when it
// cannot be opened, with *error the errno, or 0 for a file that is not a
// regular one.
FILE* OpenRegularFile(const char* name, int* error);

// The folder that holds the running program, into out (at most capacity
// bytes with its zero); 0 when it cannot be told.
int ProgramFolder(char* out, int capacity);

// Puts count bytes in place of the file name, whole or not at all: they go
// to a new file of their own beside it (a name no other save uses, made
// afresh, never through a link), made durable, and that file then takes the
// place of the old one in one step; the folder is made durable after it.
// When name is a symbolic link, the file it leads to is the one replaced, in
// its own folder, and the link stays. The new file keeps the old one's
// permission bits. A file the player may not write (its permission bits
// say so) is not replaced: EACCES. On any failure the new file is removed,
// the old one is left as it was, the result is 0 and *error the errno (a
// file size limit fails the write, it does not end the process); else 1.
int WriteReplacing(const char* name, const char* bytes, int count, int* error);

#ifdef _WIN32
// The line on standard error for a data file that cannot be read: "cannot
// read NAME in FOLDER: REASON", or "... in FOLDER nor in BESIDE: REASON"
// for a file looked for beside the program too (beside not nullptr). The folder's name is taken in
// UTF-16, as Windows keeps it, and the line written so to a console (it shows right whatever the
// system's code page), or in Shift_JIS to a file or a pipe, as the game's other output is.
void ReportUnreadableFile(const char* name, const char* beside, const char* reason);
#endif
