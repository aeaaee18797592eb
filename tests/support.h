// Test support: the in-memory console read back as text, and a scratch
// working directory for data files.
#pragma once

#include <string>
#include <vector>

// The status of exit(-1) as the system reports it.
#ifdef _WIN32
constexpr int kExitStatusMinusOne = -1;
#else
constexpr int kExitStatusMinusOne = 255;
#endif

// Seeds the game's generator so that its next draw leaves the remainder m by modulus.
void SeedForRemainder(int m, int modulus);

// Installs a fresh in-memory console of the given height and clock.
void UseMemoryConsole(int rows = 60, long long clock_ms = 0);

// The Shift_JIS bytes that the cells [column, column + width) of a row show;
// a wide character counts once, where its left half stands.
std::string TextAt(int column, int row, int width);
std::string RowText(int row);  // the whole row, trailing blanks removed
// Every row from the top, each followed by a line break, trailing blanks removed.
std::string ScreenText();
bool ScreenBlank();  // every cell a single-byte blank

// A fresh empty directory made the working directory for one test; the old
// working directory comes back and the directory goes when it ends.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  // Copies every shipped data file here.
  void CopyGameData() const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string old_;
};

// Makes a folder in the working directory.
void MakeFolder(const std::string& name);

// An expected picture, built by putting texts at columns and rows, read back
// row by row in the form of RowText.
class Picture {
 public:
  explicit Picture(int rows);
  Picture& Put(int column, int row, const std::string& sjis);
  std::string Row(int row) const;

 private:
  // Per row: per column, the bytes a cell shows ("" for a continuation).
  std::vector<std::vector<std::string>> cells_;
};

// Expects that every row of the in-memory console equals the picture's.
void ExpectScreen(const Picture& picture, int rows);
