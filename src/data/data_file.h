// Opening the game's data files and its map, and the files it saves. A file
// is looked for in four folders, in this order: the working folder (a file
// there is always the one used), the player's own data folder, the folder
// that holds the program, and the data folder fixed when the game was built
// for a system install. A file that is not there for us (no such name, a
// folder on the way that is not one, a folder that may not be searched) is
// looked for in the next folder; a file that is there but cannot be read
// stops the search. Only a regular file opens, and the open never waits (a
// FIFO that nobody writes cannot hold the program). A reader takes at most
// kDataFileMax bytes of a file: what lies past them is as if the file ended
// there.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr long kDataFileMax = 64 * 1024;
constexpr int kDataPathMax = 4096;

// The folders a file is looked for in, in the order of the search.
enum DataPlace { kWorkingFolder, kPlayerFolder, kProgramFolder, kInstalledFolder, kDataPlaces };

// Where the data files are looked for: filled from the system on the first
// open (FindDataFolders), or set by whoever runs the game elsewhere.
struct DataFolders {
  // Each place's folder; "." for the working folder; empty where there is
  // none, or where it is the same folder as a later place (a game played in
  // its own folder: its files are the program's, after the player's own).
  char folder[kDataPlaces][kDataPathMax];
  int ready;  // 1 once the folders are set
};
extern DataFolders data_folders;

// Fills data_folders: the working folder, PlayerDataFolder, ProgramFolder
// and the installed data folder (GAME_DATA_DIR, when the build names one).
void FindDataFolders();

// Where a file was found.
struct DataFileFound {
  char path[kDataPathMax];  // its bare name in the working folder, else the folder and the name
  int place;                // the DataPlace it was found in
};

// Why a file could not be opened or read.
struct DataFileFailure {
  char name[64];  // the file's name as it was asked for; empty while nothing failed
  int error;      // the errno of the failure, or 0 for a file that is not a regular one
  int looked;     // the places it was looked for in, a bit (1 << place) each
  int stopped;    // the place of a file that is there but cannot be read, or -1
};

// The open file, or nullptr (then *failure, when given, says why). *found,
// when given, says where it was found.
FILE* OpenDataFile(const char* name, DataFileFound* found, DataFileFailure* failure);
// Closes the file; 0 (and *failure, when given, filled) when its reading had
// failed, else 1.
int CloseDataFile(FILE* file, const char* name, DataFileFailure* failure);
// The line for standard error, into out: the file, the folders it was looked
// for in and the reason: "cannot read NAME in A, B nor in C: REASON", or
// "cannot read NAME in FOLDER: REASON" for a file that is there.
void DataFileFailureLine(const DataFileFailure& failure, char* out, int capacity);
// Writes that line to standard error.
void ReportDataFileFailure(const DataFileFailure& failure);

// A file that the game reads at start and writes back as the adventure goes
// on (the hero's record; the adventure's progress beside it).
struct KeptFile {
  char name[64];            // its name
  char path[kDataPathMax];  // where it was read and is saved; empty until it was looked for
  int place;                // the DataPlace of that folder
  int found;                // 1 when a file stood there when it was read or last saved
  uint64_t fingerprint;     // of its bytes then: a save checks that they are still there
};

// Opens a kept file by the data files' search and notes where it is and
// what it holds; on failure as OpenDataFile, with nothing noted.
FILE* OpenKeptFile(KeptFile* kept, const char* name, DataFileFailure* failure);
// Opens a kept file in the folder of another (the adventure's progress in
// the hero's folder) and notes it; when it is not there (nullptr, and
// *failure's error ENOENT), the first save makes it there.
FILE* OpenKeptFileBeside(KeptFile* kept, const KeptFile& beside, const char* name,
                         DataFileFailure* failure);

// What a save did.
enum SaveOutcome {
  kSaved,                // written where the file was read
  kSavedInPlayerFolder,  // that place could not be written: written in the player's own folder,
                         // where the next start finds it (the first time in this run)
  kSaveFailed,           // nothing written: error says why
  kSaveKeptNewer,        // the file had been saved by another run since this run read it: it was
                         // kept, and nothing written
};

struct SaveResult {
  int outcome;                // a SaveOutcome
  int error;                  // the errno of a failed save, else 0
  char folder[kDataPathMax];  // where it was saved, for the player to read
};

// Saves count bytes as the kept file, whole or not at all (WriteReplacing
// in platform/files.h), in the folder it was read from; with leader (the
// hero's file, for the progress beside it) in the leader's folder instead.
// When the file there is no longer what this run read (another run saved it
// meanwhile), it is kept and nothing is written. When the folder it was read
// from cannot be written (the program's folder or the installed one: a
// read-only medium, a system install), it is saved in the player's own data
// folder, made when needed, and so is every later save of this run, the
// leader's too; a file in the working folder or the player's folder that
// cannot be written is not saved elsewhere, since the next start would not
// find it there. A kept file that was never looked for is saved in the
// working folder. 1 when saved; *result says how.
int SaveKeptFile(KeptFile* kept, KeptFile* leader, const char* bytes, int count,
                 SaveResult* result);
