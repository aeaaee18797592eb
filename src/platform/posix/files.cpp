#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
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

const char* LastPathSeparator(const char* path) { return strrchr(path, '/'); }

int PathIsThere(const char* path) {
  struct stat info;
  return lstat(path, &info) == 0 ? 1 : 0;
}

int PlayerDataFolder(char* out, int capacity) {
  const size_t size = static_cast<size_t>(capacity);
  const char* data = getenv("XDG_DATA_HOME");
  int n;
  if (data != nullptr && data[0] == '/') {  // a relative one is not taken
    n = snprintf(out, size, "%s/chess-battle", data);
  } else {
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == 0) {
      const struct passwd* user = getpwuid(getuid());
      home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return 0;
    n = snprintf(out, size, "%s/.local/share/chess-battle", home);
  }
  return n > 0 && n < capacity ? 1 : 0;
}

int MakeFolders(const char* folder) {
  char path[PATH_MAX];
  if (snprintf(path, sizeof path, "%s", folder) >= static_cast<int>(sizeof path)) return 0;
  for (char* p = path + 1;; ++p) {
    if (*p != '/' && *p != 0) continue;
    const char kept = *p;
    *p = 0;
    if (mkdir(path, 0700) != 0 && errno != EEXIST) return 0;
    *p = kept;
    if (kept == 0) break;
  }
  struct stat info;
  return stat(folder, &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

int SameFolder(const char* a, const char* b) {
  struct stat one, other;
  if (stat(a, &one) != 0 || stat(b, &other) != 0) return 0;
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino ? 1 : 0;
}

int FolderForDisplay(const char* folder, char* out, int capacity) {
  if (folder != nullptr)
    return snprintf(out, static_cast<size_t>(capacity), "%s", folder) < capacity;
  return getcwd(out, static_cast<size_t>(capacity)) != nullptr ? 1 : 0;
}

void WriteErrorLine(const char* line) {
  fputs(line, stderr);
  fflush(stderr);
}

namespace {

// 0 when this process's user may write the file, as the system answers it
// for the effective user and all of its groups, ACLs included, else the
// errno (EACCES, EROFS); a file with no write bit at all is refused to root
// too, whom the system would let write anything.
int WriteRefusal(const char* path, const struct stat& info) {
  if ((info.st_mode & 0222) == 0) return EACCES;
  return faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 ? 0 : errno;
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

// Makes the folder's entries durable (the rename that put the new file in
// place); a file system that cannot sync a folder leaves them as durable as
// it makes them. No test sees whether this is done: it matters only when the
// system itself stops (a power cut, a crash of the kernel) between the rename
// and the file system's own write-back, and a test cannot stop the system
// under itself; a killed process loses nothing either way, since the rename
// is the kernel's already.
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
  if (exists) {
    int refusal = WriteRefusal(target, old);
    if (refusal != 0) return refusal;
  }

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
