#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

FILE* OpenRegularFile(const char* name, int* error) {
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    *error = errno;
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    *error = S_ISDIR(info.st_mode) ? EISDIR : 0;
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "r");
  if (file == nullptr) {
    *error = errno;
    close(fd);
  }
  return file;
}

namespace {

int WriteWhole(const char* temp_name, const char* bytes, int count) {
  int fd = open(temp_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  bool ok = true;
  while (ok && count > 0) {
    ssize_t n = write(fd, bytes, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      ok = false;
      break;
    }
    bytes += n;
    count -= static_cast<int>(n);
  }
  ok = ok && fsync(fd) == 0;
  int first = errno;
  ok = close(fd) == 0 && ok;
  if (!ok && first != 0) errno = first;  // the first failure is the one to tell
  return ok;
}

}  // namespace

int WriteReplacing(const char* final_name, const char* temp_name, const char* bytes, int count,
                   int* error) {
  struct sigaction ignore = {}, before;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &before);
  errno = 0;
  int done = WriteWhole(temp_name, bytes, count) && rename(temp_name, final_name) == 0;
  *error = done ? 0 : (errno != 0 ? errno : EIO);
  if (!done) unlink(temp_name);
  sigaction(SIGXFSZ, &before, nullptr);
  return done;
}
