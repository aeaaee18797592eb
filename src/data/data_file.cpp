#include "data/data_file.h"

#include <errno.h>
#include <string.h>

#include "platform/files.h"

DataFolders data_folders;

namespace {

void Copy(char* out, int capacity, const char* text) {
  snprintf(out, static_cast<size_t>(capacity), "%s", text);
}

void NoteFailure(DataFileFailure* failure, const char* name, int error) {
  if (failure == nullptr) return;
  Copy(failure->name, sizeof failure->name, name);
  failure->error = error;
}

// The file name in the folder, into path; false when it does not fit.
bool PathIn(const char* folder, const char* name, char* path, int capacity) {
  if (strcmp(folder, ".") == 0) {
    return snprintf(path, static_cast<size_t>(capacity), "%s", name) < capacity;
  }
  const size_t length = strlen(folder);
  const bool ends = length > 0 && LastPathSeparator(folder) == folder + length - 1;
  const char separator[2] = {ends ? '\0' : kPathSeparator, '\0'};
  return snprintf(path, static_cast<size_t>(capacity), "%s%s%s", folder, separator, name) <
         capacity;
}

// The folder part of a path, into out ("." for a bare name).
void FolderOf(const char* path, char* out, int capacity) {
  const char* slash = LastPathSeparator(path);
  if (slash == nullptr) {
    Copy(out, capacity, ".");
  } else {
    snprintf(out, static_cast<size_t>(capacity), "%.*s",
             static_cast<int>(slash == path ? 1 : slash - path), path);
  }
}

// FNV-1a over the file's first kDataFileMax bytes, then back to its start.
uint64_t Fingerprint(FILE* file) {
  uint64_t hash = 14695981039346656037u;
  for (long left = kDataFileMax; left > 0; --left) {
    int c = fgetc(file);
    if (c == EOF) break;
    hash = (hash ^ static_cast<uint64_t>(static_cast<unsigned char>(c))) * 1099511628211u;
  }
  rewind(file);
  return hash;
}

uint64_t FingerprintOf(const char* bytes, int count) {
  uint64_t hash = 14695981039346656037u;
  for (int i = 0; i < count && i < kDataFileMax; ++i)
    hash = (hash ^ static_cast<uint64_t>(static_cast<unsigned char>(bytes[i]))) * 1099511628211u;
  return hash;
}

}  // namespace

void FindDataFolders() {
  DataFolders& d = data_folders;
  Copy(d.folder[kWorkingFolder], kDataPathMax, ".");
  if (!PlayerDataFolder(d.folder[kPlayerFolder], kDataPathMax)) d.folder[kPlayerFolder][0] = 0;
  if (!ProgramFolder(d.folder[kProgramFolder], kDataPathMax)) d.folder[kProgramFolder][0] = 0;
#ifdef GAME_DATA_DIR
  Copy(d.folder[kInstalledFolder], kDataPathMax, GAME_DATA_DIR);
#else
  d.folder[kInstalledFolder][0] = 0;
#endif
  // A folder that comes again later is looked in at its later place.
  for (int i = 0; i < kDataPlaces; ++i)
    for (int j = i + 1; j < kDataPlaces && d.folder[i][0] != 0; ++j)
      if (d.folder[j][0] != 0 && SameFolder(d.folder[i], d.folder[j])) d.folder[i][0] = 0;
  d.ready = 1;
}

FILE* OpenDataFile(const char* name, DataFileFound* found, DataFileFailure* failure) {
  if (!data_folders.ready) FindDataFolders();
  if (failure != nullptr) {
    failure->looked = 0;
    failure->stopped = -1;
  }
  int error = ENOENT;
  for (int place = 0; place < kDataPlaces; ++place) {
    const char* folder = data_folders.folder[place];
    char path[kDataPathMax];
    if (folder[0] == 0 || !PathIn(folder, name, path, sizeof path)) continue;
    if (failure != nullptr) failure->looked |= 1 << place;
    FILE* file = OpenRegularFile(path, &error);
    if (file != nullptr) {
      if (found != nullptr) {
        Copy(found->path, sizeof found->path, path);
        found->place = place;
      }
      return file;
    }
    // Not there for us: no such name, a folder on the way that is none, a
    // folder that may not be searched. Else the file is there and stops it.
    const bool absent =
        error == ENOENT || error == ENOTDIR || (error == EACCES && !PathIsThere(path));
    if (!absent) {
      if (failure != nullptr) failure->stopped = place;
      break;
    }
  }
  NoteFailure(failure, name, error);
  return nullptr;
}

int CloseDataFile(FILE* file, const char* name, DataFileFailure* failure) {
  int failed = ferror(file);
  int error = errno;
  fclose(file);
  if (!failed) return 1;
  NoteFailure(failure, name, error != 0 ? error : EIO);
  if (failure != nullptr) failure->stopped = -1;
  return 0;
}

void DataFileFailureLine(const DataFileFailure& failure, char* out, int capacity) {
  const char* reason = failure.error != 0 ? strerror(failure.error) : "not a regular file";
  int length = snprintf(out, static_cast<size_t>(capacity), "cannot read %s in ", failure.name);
  // The folders named: the one that stopped the search, else each looked in.
  int named[kDataPlaces], count = 0;
  for (int place = 0; place < kDataPlaces; ++place) {
    const bool name_it =
        failure.stopped >= 0 ? place == failure.stopped : (failure.looked & (1 << place)) != 0;
    if (name_it) named[count++] = place;
  }
  if (count == 0) named[count++] = kWorkingFolder;  // a read that failed in the middle
  for (int i = 0; i < count && length < capacity; ++i) {
    static char shown[kDataPathMax * 3];
    const char* folder = data_folders.folder[named[i]];
    if (!FolderForDisplay(named[i] == kWorkingFolder ? nullptr : folder, shown, sizeof shown))
      Copy(shown, sizeof shown, "?");
    const char* before = i == 0 ? "" : i == count - 1 ? " nor in " : ", ";
    length += snprintf(out + length, static_cast<size_t>(capacity - length), "%s%s", before, shown);
  }
  if (length < capacity)
    snprintf(out + length, static_cast<size_t>(capacity - length), ": %s\n", reason);
}

void ReportDataFileFailure(const DataFileFailure& failure) {
  static char line[kDataPathMax * 3 * kDataPlaces + 256];
  DataFileFailureLine(failure, line, sizeof line);
  WriteErrorLine(line);
}

FILE* OpenKeptFile(KeptFile* kept, const char* name, DataFileFailure* failure) {
  DataFileFound found;
  FILE* file = OpenDataFile(name, &found, failure);
  if (file == nullptr) return nullptr;
  Copy(kept->name, sizeof kept->name, name);
  Copy(kept->path, sizeof kept->path, found.path);
  kept->place = found.place;
  kept->found = 1;
  kept->fingerprint = Fingerprint(file);
  return file;
}

FILE* OpenKeptFileBeside(KeptFile* kept, const KeptFile& beside, const char* name,
                         DataFileFailure* failure) {
  char folder[kDataPathMax];
  FolderOf(beside.path[0] != 0 ? beside.path : ".", folder, sizeof folder);
  Copy(kept->name, sizeof kept->name, name);
  kept->place = beside.place;
  kept->found = 0;
  if (failure != nullptr) {
    failure->looked = 1 << beside.place;
    failure->stopped = beside.place;
  }
  if (!PathIn(folder, name, kept->path, sizeof kept->path)) {
    NoteFailure(failure, name, ENAMETOOLONG);
    return nullptr;
  }
  int error = 0;
  FILE* file = OpenRegularFile(kept->path, &error);
  if (file == nullptr) {
    NoteFailure(failure, name, error);
    return nullptr;
  }
  kept->found = 1;
  kept->fingerprint = Fingerprint(file);
  return file;
}

namespace {

// Whether the file at path is still what the kept file noted: nothing there,
// or the bytes it read or last saved. A file there that this run never saw
// (another run made it) is not.
bool StillAsNoted(const KeptFile& kept) {
  int error = 0;
  FILE* file = OpenRegularFile(kept.path, &error);
  if (file == nullptr) return true;  // nothing there to lose: the save finds out the rest
  const uint64_t now = Fingerprint(file);
  fclose(file);
  return kept.found && now == kept.fingerprint;
}

// Writes the bytes at the kept file's path, unless another run saved there
// since; notes what it wrote. A SaveOutcome.
int WriteKept(KeptFile* kept, const char* bytes, int count, int* error) {
  *error = 0;
  if (!StillAsNoted(*kept)) return kSaveKeptNewer;
  if (!WriteReplacing(kept->path, bytes, count, error)) return kSaveFailed;
  kept->found = 1;
  kept->fingerprint = FingerprintOf(bytes, count);
  return kSaved;
}

// Moves the kept file to the player's own folder, made when needed; false
// when there is none or it cannot be made.
bool MoveToPlayerFolder(KeptFile* kept) {
  const char* folder = data_folders.folder[kPlayerFolder];
  char player[kDataPathMax];
  if (folder[0] == 0) {  // the same as a later folder, or unknown: ask again
    if (!PlayerDataFolder(player, sizeof player)) return false;
    folder = player;
  }
  char path[kDataPathMax];
  if (!PathIn(folder, kept->name, path, sizeof path) || !MakeFolders(folder)) return false;
  Copy(kept->path, sizeof kept->path, path);
  kept->place = kPlayerFolder;
  kept->found = 0;
  return true;
}

}  // namespace

int SaveKeptFile(KeptFile* kept, KeptFile* leader, const char* bytes, int count,
                 SaveResult* result) {
  SaveResult local;
  SaveResult& r = result != nullptr ? *result : local;
  r.folder[0] = 0;
  if (kept->path[0] == 0 && leader == nullptr) {  // never looked for: the working folder
    Copy(kept->path, sizeof kept->path, kept->name);
    kept->place = kWorkingFolder;
    kept->found = 1;
    kept->fingerprint = 0;
    int error = 0;
    FILE* file = OpenRegularFile(kept->path, &error);
    if (file != nullptr) {
      kept->fingerprint = Fingerprint(file);
      fclose(file);
    }
  }
  if (leader != nullptr) {  // in the leader's folder, wherever it went
    char folder[kDataPathMax], path[kDataPathMax];
    FolderOf(leader->path[0] != 0 ? leader->path : ".", folder, sizeof folder);
    if (!PathIn(folder, kept->name, path, sizeof path)) {
      r.outcome = kSaveFailed;
      r.error = ENAMETOOLONG;
      return 0;
    }
    if (strcmp(path, kept->path) != 0) {
      Copy(kept->path, sizeof kept->path, path);
      kept->found = 0;
    }
    kept->place = leader->place;
  }
  r.outcome = WriteKept(kept, bytes, count, &r.error);
  const bool refused = r.error == EACCES || r.error == EPERM || r.error == EROFS;
  if (r.outcome == kSaveFailed && refused &&
      (kept->place == kProgramFolder || kept->place == kInstalledFolder) &&
      MoveToPlayerFolder(kept)) {
    if (leader != nullptr && leader->place != kPlayerFolder) {
      char folder[kDataPathMax];
      FolderOf(kept->path, folder, sizeof folder);
      PathIn(folder, leader->name, leader->path, sizeof leader->path);
      leader->place = kPlayerFolder;
      leader->found = 0;
    }
    r.outcome = WriteKept(kept, bytes, count, &r.error);
    if (r.outcome == kSaved) r.outcome = kSavedInPlayerFolder;
  }
  char folder[kDataPathMax];
  FolderOf(kept->path, folder, sizeof folder);
  if (!FolderForDisplay(strcmp(folder, ".") == 0 ? nullptr : folder, r.folder, sizeof r.folder))
    Copy(r.folder, sizeof r.folder, folder);
  return r.outcome == kSaved || r.outcome == kSavedInPlayerFolder ? 1 : 0;
}
