#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

FILE* OpenRegularFile(const char* name, int* error) {
  int fd = _open(name, _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    // A folder does not open at all here: say what it is.
    DWORD attributes = GetFileAttributesA(name);
    bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    *error = folder ? EISDIR : errno;
    return nullptr;
  }
  struct _stat64 info;
  if (_fstat64(fd, &info) != 0) {
    *error = errno;
    _close(fd);
    return nullptr;
  }
  if ((info.st_mode & _S_IFMT) != _S_IFREG) {
    *error = (info.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : 0;
    _close(fd);
    return nullptr;
  }
  FILE* file = _fdopen(fd, "rb");
  if (file == nullptr) {
    *error = errno;
    _close(fd);
  }
  return file;
}

namespace {

// The errno that stands nearest to a Windows error.
int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    default:
      return EIO;
  }
}

bool Wide(const char* name, wchar_t* out, int capacity) {
  return MultiByteToWideChar(CP_ACP, 0, name, -1, out, capacity) > 0;
}

}  // namespace

int WriteReplacing(const char* name, const char* bytes, int count, int* error) {
  wchar_t target[MAX_PATH], temp[MAX_PATH + 40];
  if (!Wide(name, target, MAX_PATH)) {
    *error = EINVAL;
    return 0;
  }
  // A read-only hero file is the player's: it is not replaced.
  DWORD attributes = GetFileAttributesW(target);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    *error = EACCES;
    return 0;
  }
  // A new file under a name of its own: the target's, the process and an
  // attempt; a name taken already is passed over for the next.
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD code = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    _snwprintf(temp, sizeof temp / sizeof temp[0], L"%ls.%lu-%d.new", target,
               static_cast<unsigned long>(GetCurrentProcessId()), attempt);
    temp[sizeof temp / sizeof temp[0] - 1] = 0;
    file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      code = GetLastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) break;
    }
  }
  if (file == INVALID_HANDLE_VALUE) {
    *error = ErrnoOf(code);
    return 0;
  }
  DWORD written = 0;
  bool ok = WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) &&
            written == static_cast<DWORD>(count) && FlushFileBuffers(file);
  code = ok ? 0 : GetLastError();
  ok = CloseHandle(file) && ok;
  // Replaced in one step; the old file is never deleted first.
  ok = ok && MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok && code == 0) code = GetLastError();
  if (!ok) {
    DeleteFileW(temp);
    *error = ErrnoOf(code);
    return 0;
  }
  *error = 0;
  return 1;
}

int ProgramFolder(char* out, int capacity) {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 0;
  wchar_t* slash = wcsrchr(path, L'\\');
  if (slash == nullptr) return 0;
  *slash = 0;
  // In the system's code page, as the files are opened; a folder whose name
  // it cannot hold is not looked in.
  BOOL lost = FALSE;
  int bytes = WideCharToMultiByte(CP_ACP, 0, path, -1, out, capacity, nullptr, &lost);
  return bytes > 0 && !lost ? 1 : 0;
}
