/*
 * Opens data files by name for reading, refuses anything but a regular file, and keeps the latest
 * failure in one shared record. Opening and closing both fill it, so a report must come before
 * another failure overwrites it.
 */
#include "common/data_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

DataFileFailure data_file_failure;

namespace {

void NoteFailure(const char* name, int error) {
  snprintf(data_file_failure.name, sizeof data_file_failure.name, "%s", name);
  data_file_failure.error = error;
}

}  // namespace

FILE* OpenDataFile(const char* name) {
  // Without O_NONBLOCK, a FIFO that has no writer would block here, before the type check could
  // refuse it.
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    NoteFailure(name, errno);
    return nullptr;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    NoteFailure(name, errno);
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    // Error 0 marks a refusal that has no errno; the report words it itself.
    NoteFailure(name, S_ISDIR(info.st_mode) ? EISDIR : 0);
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "r");
  if (file == nullptr) {
    NoteFailure(name, errno);
    // A failed fdopen leaves the descriptor open and still ours.
    close(fd);
  }
  return file;
}

int CloseDataFile(FILE* file, const char* name) {
  int failed = ferror(file);
  // Taken before fclose, which may change errno.
  int error = errno;
  fclose(file);
  if (!failed) return 1;
  NoteFailure(name, error != 0 ? error : EIO);
  return 0;
}

void ReportDataFileFailure() {
  char folder[4096];
  if (getcwd(folder, sizeof folder) == nullptr) snprintf(folder, sizeof folder, "%s", "?");
  const int error = data_file_failure.error;
  fprintf(stderr, "cannot read %s in %s: %s\n", data_file_failure.name, folder,
          error != 0 ? strerror(error) : "not a regular file");
}
