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

int WriteReplacing(const char* final_name, const char* temp_name, const char* bytes, int count,
                   int* error) {
  wchar_t temp[MAX_PATH], target[MAX_PATH];
  if (!Wide(temp_name, temp, MAX_PATH) || !Wide(final_name, target, MAX_PATH)) {
    *error = EINVAL;
    return 0;
  }
  HANDLE file =
      CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = ErrnoOf(GetLastError());
    return 0;
  }
  DWORD written = 0;
  bool ok = WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) &&
            written == static_cast<DWORD>(count) && FlushFileBuffers(file);
  DWORD code = ok ? 0 : GetLastError();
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
