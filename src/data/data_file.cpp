#include "data/data_file.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "platform/files.h"

DataFileFailure data_file_failure;

namespace {

void NoteFailure(const char* name, int error) {
  snprintf(data_file_failure.name, sizeof data_file_failure.name, "%s", name);
  data_file_failure.error = error;
}

}  // namespace

FILE* OpenDataFile(const char* name) {
  int error = 0;
  FILE* file = OpenRegularFile(name, &error);
  if (file == nullptr) NoteFailure(name, error);
  return file;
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
#ifdef _WIN32
  ReportUnreadableFile(data_file_failure.name, reason);  // the folder's name as Windows keeps it
#else
  char folder[4096];
  if (getcwd(folder, sizeof folder) == nullptr) snprintf(folder, sizeof folder, "%s", "?");
  fprintf(stderr, "cannot read %s in %s: %s\n", data_file_failure.name, folder, reason);
#endif
}
