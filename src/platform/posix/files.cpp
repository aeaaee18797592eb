#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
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

int ProgramFolder(char* out, int capacity) {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = 0;
  char* slash = strrchr(path, '/');
  if (slash == nullptr) return 0;
  *slash = 0;
  if (snprintf(out, static_cast<size_t>(capacity), "%s", slash == path ? "/" : path) >= capacity)
    return 0;
  return 1;
}

namespace {

// Whether the permission bits let this process's user write the file
// (whatever else would let a privileged user write it anyway).
bool MayWrite(const struct stat& info) {
  if (info.st_uid == geteuid()) return (info.st_mode & S_IWUSR) != 0;
  if (info.st_gid == getegid()) return (info.st_mode & S_IWGRP) != 0;
  return (info.st_mode & S_IWOTH) != 0;
}

// The folder part of a path ("." for a bare name), into out.
void FolderOf(const char* path, char* out, size_t capacity) {
  const char* slash = strrchr(path, '/');
  if (slash == nullptr) {
    snprintf(out, capacity, ".");
  } else if (slash == path) {
    snprintf(out, capacity, "/");
  } else {
    snprintf(out, capacity, "%.*s", static_cast<int>(slash - path), path);
  }
}

// Makes a new file beside target under a name of its own: the target's name,
// the process and an attempt; a name taken already (by anything: a file, a
// link, a folder) is passed over for the next. -1 and errno when none can be
// made.
int MakeTemporary(const char* target, char* temp, size_t capacity, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    int n = snprintf(temp, capacity, "%s.%ld-%d.new", target, static_cast<long>(getpid()), attempt);
    if (n < 0 || static_cast<size_t>(n) >= capacity) {
      errno = ENAMETOOLONG;
      return -1;
    }
    int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteWhole(int fd, const char* bytes, int count) {
  while (count > 0) {
    ssize_t n = write(fd, bytes, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes += n;
    count -= static_cast<int>(n);
  }
  return true;
}

// Makes the folder's entries durable; a file system that cannot sync a
// folder leaves them as durable as it makes them.
void SyncFolder(const char* path) {
  char folder[PATH_MAX];
  FolderOf(path, folder, sizeof folder);
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int Replace(const char* name, const char* bytes, int count) {
  // The file to replace: the one a link leads to, or the name itself.
  char target[PATH_MAX];
  struct stat link_info;
  if (lstat(name, &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
    if (realpath(name, target) == nullptr) return errno;
  } else if (snprintf(target, sizeof target, "%s", name) >= static_cast<int>(sizeof target)) {
    return ENAMETOOLONG;
  }
  struct stat old;
  bool exists = stat(target, &old) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists && !MayWrite(old)) return EACCES;

  char temp[PATH_MAX];
  int fd = MakeTemporary(target, temp, sizeof temp, 0666);
  if (fd < 0) return errno;
  bool ok = !exists || fchmod(fd, old.st_mode & 0777) == 0;
  ok = ok && WriteWhole(fd, bytes, count) && fsync(fd) == 0;
  int failure = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && rename(temp, target) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    unlink(temp);
    return failure != 0 ? failure : EIO;
  }
  SyncFolder(target);
  return 0;
}

}  // namespace

int WriteReplacing(const char* name, const char* bytes, int count, int* error) {
  struct sigaction ignore = {}, before;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &before);
  *error = Replace(name, bytes, count);
  sigaction(SIGXFSZ, &before, nullptr);
  return *error == 0 ? 1 : 0;
}
