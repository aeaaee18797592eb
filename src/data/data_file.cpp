#include "data/data_file.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "platform/files.h"

DataFileFailure data_file_failure;
char data_file_path[kDataPathMax];

namespace {

void NoteFailure(const char* name, int error) {
  snprintf(data_file_failure.name, sizeof data_file_failure.name, "%s", name);
  data_file_failure.error = error;
}

// The program's folder, into folder, when it is not the working folder.
bool OtherProgramFolder(char* folder, int capacity) {
  if (!ProgramFolder(folder, capacity)) return false;
  char working[kDataPathMax];
  return getcwd(working, sizeof working) == nullptr || strcmp(working, folder) != 0;
}

}  // namespace

FILE* OpenDataFile(const char* name) {
  int error = 0;
  data_file_failure.looked_beside = 0;
  FILE* file = OpenRegularFile(name, &error);
  if (file != nullptr) {
    snprintf(data_file_path, sizeof data_file_path, "%s", name);
    return file;
  }
  char path[kDataPathMax];
  if (error == ENOENT &&
      OtherProgramFolder(data_file_failure.beside, sizeof data_file_failure.beside) &&
      snprintf(path, sizeof path, "%s/%s", data_file_failure.beside, name) <
          static_cast<int>(sizeof path)) {
    data_file_failure.looked_beside = 1;
    int beside_error = 0;
    file = OpenRegularFile(path, &beside_error);
    if (file != nullptr) {
      snprintf(data_file_path, sizeof data_file_path, "%s", path);
      return file;
    }
    if (beside_error != ENOENT) error = beside_error;  // there, but it cannot be read
  }
  NoteFailure(name, error);
  return nullptr;
}

int CloseDataFile(FILE* file, const char* name) {
  int failed = ferror(file);
  int error = errno;
  fclose(file);
  if (!failed) return 1;
  NoteFailure(name, error != 0 ? error : EIO);
  return 0;
}

void ReportDataFileFailure() {
  const int error = data_file_failure.error;
  const char* reason = error != 0 ? strerror(error) : "not a regular file";
  const char* beside = data_file_failure.looked_beside ? data_file_failure.beside : nullptr;
#ifdef _WIN32
  ReportUnreadableFile(data_file_failure.name, beside, reason);  // the folder as Windows keeps it
#else
  char folder[kDataPathMax];
  if (getcwd(folder, sizeof folder) == nullptr) snprintf(folder, sizeof folder, "%s", "?");
  if (beside != nullptr)
    fprintf(stderr, "cannot read %s in %s nor in %s: %s\n", data_file_failure.name, folder, beside,
            reason);
  else
    fprintf(stderr, "cannot read %s in %s: %s\n", data_file_failure.name, folder, reason);
#endif
}
