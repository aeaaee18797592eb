// The file operations that differ between systems, for the data files, the
// map and the saves. Each system's file is in its back end's folder.
#pragma once

#include <cstdio>

// The character between a folder and a name in a path.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// The last separator between a folder and a name in path, or nullptr: on
// Windows \\ or /, never the second byte of a double-byte character of the
// system's code page (a Shift_JIS 表 ends in the byte of \\).
const char* LastPathSeparator(const char* path);

// Opens a file for reading in binary (the readers take CR LF themselves),
// without waiting, and only when it is a regular file. nullptr when it
// cannot be opened, with *error the errno, or 0 for a file that is not a
// regular one.
FILE* OpenRegularFile(const char* name, int* error);

// 1 when something stands at path for this process to see, though it may
// not be read: it tells a file that may not be read (EACCES, and it is
// there) from a folder that may not be searched (EACCES, and nothing can be
// seen in it).
int PathIsThere(const char* path);

// The folder that holds the running program, into out (at most capacity
// bytes with its zero); 0 when it cannot be told.
int ProgramFolder(char* out, int capacity);

// The player's own data folder for the game, into out: $XDG_DATA_HOME/
// chess-battle (when that is an absolute path), else ~/.local/share/
// chess-battle; on Windows %APPDATA%\chess-battle. 0 when it cannot be told.
int PlayerDataFolder(char* out, int capacity);

// Makes the folder and the folders above it that are missing, each of mode
// 0700 (on POSIX); 1 when the folder is there afterwards.
int MakeFolders(const char* folder);

// 1 when a and b are the same folder (the same file system object, however
// it is named).
int SameFolder(const char* a, const char* b);

// A folder's name as the player should read it in a line on standard error,
// in the form WriteErrorLine takes: the working folder's (folder nullptr) or
// the one given. On POSIX the bytes of the name; on Windows UTF-8, taken
// from the name in UTF-16 as Windows keeps it. 0 when it cannot be told.
int FolderForDisplay(const char* folder, char* out, int capacity);

// Writes a line made of ASCII and FolderForDisplay's names to standard
// error. On Windows it goes in UTF-16 to a console (it shows right whatever
// the system's code page), in Shift_JIS to a file or a pipe, as the game's
// other output does.
void WriteErrorLine(const char* line);

// Puts count bytes in place of the file name, whole or not at all: they go
// to a new file of their own beside it (a name no other save uses, made
// afresh, never through a link), made durable, and that file then takes the
// place of the old one in one step; the folder is made durable after it.
// When name is a symbolic link, the file it leads to is the one replaced, in
// its own folder, and the link stays. The new file keeps the old one's
// permission bits. A file the player may not write is not replaced: EACCES
// (on POSIX the system decides, through the owner, the groups, ACLs; a file
// with no write bit at all is refused to root too). On Windows a sharing
// violation (another program holding the file for a moment) is tried again
// for a few hundred milliseconds before the save fails. On any failure the
// new file is removed, the old one is left as it was, the result is 0 and
// *error the errno (a file size limit fails the write, it does not end the
// process); else 1.
int WriteReplacing(const char* name, const char* bytes, int count, int* error);
