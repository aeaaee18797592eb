#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <wchar.h>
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

constexpr int kPathMax = 1024;  // a save's paths, in UTF-16 units

// The file the save replaces: the one name leads to through any links (a
// symbolic link, a junction on the way), or name itself while no file is
// there.
void SaveTarget(const wchar_t* name, wchar_t* out) {
  HANDLE file = CreateFileW(name, FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  DWORD n = 0;
  if (file != INVALID_HANDLE_VALUE) {
    n = GetFinalPathNameByHandleW(file, out, kPathMax, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
  }
  if (n == 0 || n >= kPathMax) wcscpy(out, name);
}

// The attributes the old file hands on to the new one (read-only is not
// among them: such a file is not replaced).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Whether a failed replacing is worth a second try: the old file held open
// by another program for a moment (an indexer, a sync client, an antivirus
// scan), which Windows says as a sharing or lock violation, or as access
// denied when it holds the file without letting it be deleted (a read-only
// file never comes here: it is refused before).
bool HeldForAMoment(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
         code == ERROR_ACCESS_DENIED;
}

// How long a held file is waited for, in all, and between two tries.
constexpr ULONGLONG kHeldWaitMs = 400;
constexpr DWORD kHeldRetryMs = 20;

// Moves the new file onto the target in one step, trying again while the
// target is held for a moment; false with *code the last error.
bool MoveInPlace(const wchar_t* temp, const wchar_t* target, DWORD* code) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    *code = GetLastError();
    if (!HeldForAMoment(*code) || GetTickCount64() - start >= kHeldWaitMs) return false;
    Sleep(kHeldRetryMs);
  }
}

}  // namespace

// Windows has no permission bits: a file's read-only attribute stands for
// them, and the other attributes the player may have set (hidden, say)
// are kept. MoveFileExW onto a read-only file fails on Windows (wine lets
// it through): such a file is refused before anything is written, so the
// save says "Permission denied" on both. A file held open by another program
// is waited for a few hundred milliseconds; a MoveFileExW that still fails
// (the attribute set meanwhile, the file held longer) removes the new file
// and leaves the old one.
int WriteReplacing(const char* name, const char* bytes, int count, int* error) {
  wchar_t asked[kPathMax], target[kPathMax], temp[kPathMax + 40];
  if (!Wide(name, asked, kPathMax)) {
    *error = EINVAL;
    return 0;
  }
  SaveTarget(asked, target);
  DWORD attributes = GetFileAttributesW(target);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    *error = EACCES;
    return 0;
  }
  DWORD kept = attributes != INVALID_FILE_ATTRIBUTES ? attributes & kKeptAttributes : 0;
  // A new file under a name of its own: the target's, the process and an
  // attempt; a name taken already (by a leftover, a link, another run) is
  // passed over for the next. CREATE_NEW never opens what is there.
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD code = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    _snwprintf(temp, sizeof temp / sizeof temp[0], L"%ls.%lu-%d.new", target,
               static_cast<unsigned long>(GetCurrentProcessId()), attempt);
    temp[sizeof temp / sizeof temp[0] - 1] = 0;
    file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, nullptr);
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
  ok = ok && MoveInPlace(temp, target, &code);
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

const char* LastPathSeparator(const char* path) {
  const char* last = nullptr;
  for (const char* p = path; *p != 0; ++p) {
    if (*p == '\\' || *p == '/') {
      last = p;
    } else if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != 0) {
      ++p;  // its second byte is no separator, whatever it is
    }
  }
  return last;
}

int PathIsThere(const char* path) {
  if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return 1;
  const DWORD code = GetLastError();
  return code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND &&
                 code != ERROR_ACCESS_DENIED && code != ERROR_INVALID_NAME
             ? 1
             : 0;
}

int PlayerDataFolder(char* out, int capacity) {
  wchar_t data[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"APPDATA", data, MAX_PATH);
  if (n == 0 || n >= MAX_PATH - 16) return 0;
  wcscat(data, L"\\chess-battle");
  // In the system's code page, as the files are opened; a folder whose name
  // it cannot hold is not used.
  BOOL lost = FALSE;
  int bytes = WideCharToMultiByte(CP_ACP, 0, data, -1, out, capacity, nullptr, &lost);
  return bytes > 0 && !lost ? 1 : 0;
}

int MakeFolders(const char* folder) {
  char path[MAX_PATH];
  if (snprintf(path, sizeof path, "%s", folder) >= static_cast<int>(sizeof path)) return 0;
  // From the first folder after the drive (C:\ or \\server\share\).
  char* p = path;
  if (p[0] != 0 && p[1] == ':') p += 2;
  for (++p;; ++p) {
    if (*p != '\\' && *p != '/' && *p != 0) continue;
    const char kept = *p;
    *p = 0;
    if (!CreateDirectoryA(path, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS &&
        GetLastError() != ERROR_ACCESS_DENIED) {  // a drive's root says so
      return 0;
    }
    *p = kept;
    if (kept == 0) break;
  }
  DWORD attributes = GetFileAttributesA(folder);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

int SameFolder(const char* a, const char* b) {
  char one[MAX_PATH], other[MAX_PATH];
  DWORD n = GetFullPathNameA(a, MAX_PATH, one, nullptr);
  DWORD m = GetFullPathNameA(b, MAX_PATH, other, nullptr);
  if (n == 0 || n >= MAX_PATH || m == 0 || m >= MAX_PATH) return 0;
  // A trailing separator says nothing (but the one of a drive's root).
  if (n > 3 && (one[n - 1] == '\\' || one[n - 1] == '/')) one[n - 1] = 0;
  if (m > 3 && (other[m - 1] == '\\' || other[m - 1] == '/')) other[m - 1] = 0;
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, one, -1, other, -1) == CSTR_EQUAL ? 1
                                                                                             : 0;
}

int FolderForDisplay(const char* folder, char* out, int capacity) {
  static wchar_t wide[32768];
  const int units = sizeof wide / sizeof wide[0];
  if (folder == nullptr) {
    DWORD n = GetCurrentDirectoryW(units, wide);
    if (n == 0 || n >= static_cast<DWORD>(units)) return 0;
  } else if (MultiByteToWideChar(CP_ACP, 0, folder, -1, wide, units) <= 0) {
    return 0;
  }
  return WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, capacity, nullptr, nullptr) > 0 ? 1 : 0;
}

void WriteErrorLine(const char* line) {
  static wchar_t wide[32768 * 4];
  int length = MultiByteToWideChar(CP_UTF8, 0, line, -1, wide, sizeof wide / sizeof wide[0]);
  if (length <= 1) return;
  --length;  // the terminating zero
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode, written;
  if (GetConsoleMode(err, &mode)) {
    WriteConsoleW(err, wide, static_cast<DWORD>(length), &written, nullptr);
    return;
  }
  static char bytes[32768 * 8];
  int count = WideCharToMultiByte(932, 0, wide, length, bytes, sizeof bytes, nullptr, nullptr);
  if (count > 0) WriteFile(err, bytes, static_cast<DWORD>(count), &written, nullptr);
}
