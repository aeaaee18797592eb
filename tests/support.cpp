/*
 * Gives tests a known starting state and a way to read results back as text. The console helpers
 * turn the in-memory cells into Shift_JIS strings, and Picture builds the expected rows in the
 * same form, so ExpectScreen can compare them directly. ScratchDir moves the process into a folder
 * of its own and points the game's global data-file state there, so only one should be alive at a
 * time.
 */
#include "support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "data/data_file.h"
#include "data/status.h"
#include "platform/memory/memory_console.h"
#include "rules/random.h"

// Tries the seeds from 0 upwards. The trial draw uses up the number that was sought, so the seed
// is set again before returning. It ends only if some seed yields m, so m must be a possible
// remainder.
void SeedForRemainder(int m, int modulus) {
  for (uint32_t seed = 0;; ++seed) {
    SeedRandom(seed);
    if (DrawRandom() % modulus == m) {
      SeedRandom(seed);
      return;
    }
  }
}

void UseMemoryConsole(int rows, long long clock_ms) {
  ResetMemoryConsole(rows, clock_ms);
  UseConsoleBackend(&MemoryBackend());
}

std::string TextAt(int column, int row, int width) {
  std::string text;
  // A range that ends on a left half still gives both bytes; one that starts on a right half omits
  // that character.
  for (int c = column; c < column + width && c < kMemoryColumns; ++c) {
    const MemoryCell& cell = memory_console.cells[row][c];
    if (cell.kind == kCellContinuation) continue;
    text += static_cast<char>(cell.bytes[0]);
    if (cell.kind == kCellWide) text += static_cast<char>(cell.bytes[1]);
  }
  return text;
}

std::string RowText(int row) {
  std::string text = TextAt(0, row, kMemoryColumns);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool ScreenBlank() {
  for (int r = 0; r < memory_console.rows; ++r)
    if (!RowText(r).empty()) return false;
  return true;
}

std::string ScreenText() {
  std::string text;
  for (int r = 0; r < memory_console.rows; ++r) text += RowText(r) + "\n";
  // Blank rows at the bottom shrink to nothing: "a\n\n\n" becomes "a\n", and a wholly blank screen
  // gives a single line break.
  while (text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n')
    text.pop_back();
  return text;
}

ScratchDir::ScratchDir() {
  namespace fs = std::filesystem;
  old_ = fs::current_path().string();
  // Keeps names apart within the process even if the random number repeats.
  static unsigned serial = 0;
  for (;;) {
    fs::path candidate =
        fs::temp_directory_path() /
        ("game_test_" + std::to_string(std::random_device{}()) + "_" + std::to_string(serial++));
    std::error_code error;
    // True only when the folder was newly made, so a folder that already existed is never adopted,
    // nor later deleted by the destructor.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.string();
      break;
    }
  }
  fs::current_path(path_);
  // A fresh run's files: the player's own data folder inside this one (made
  // only when a save needs it), no installed data folder, the hero's file
  // not yet read.
  const std::string player = path_ + "/player-data";
#ifdef _WIN32
  _putenv_s("APPDATA", player.c_str());
#else
  setenv("XDG_DATA_HOME", player.c_str(), 1);
#endif
  FindDataFolders();
  // Cleared after the lookup, so that nothing the lookup put there remains.
  data_folders.folder[kInstalledFolder][0] = 0;
  hero_file = KeptFile{};
  snprintf(hero_file.name, sizeof hero_file.name, "%s", kHeroFile);
}

ScratchDir::~ScratchDir() {
  namespace fs = std::filesystem;
  // Leaves the folder first, since Windows does not remove a process's working directory.
  fs::current_path(old_);
  std::error_code error;
  // Gives the owner's rights back in case a test took them from the folder, which would block the
  // removal.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(path_, error);
}

void MakeFolder(const std::string& name) { std::filesystem::create_directory(name); }

void ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  // Binary mode keeps Windows from turning line feeds into CR LF; an existing file is replaced.
  std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
}

// A missing file reads as an empty string, just like an empty one.
std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void ScratchDir::CopyGameData() const {
  for (const auto& entry : std::filesystem::directory_iterator(GAMEDATA_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    Write(entry.path().filename().string(), s.str());
  }
}

Picture::Picture(int rows) : cells_(rows, std::vector<std::string>(kMemoryColumns, " ")) {}

Picture& Picture::Put(int column, int row, const std::string& sjis) {
  std::vector<std::string>& line = cells_[row];
  // Overwriting one half of a wide character blanks the other, as on screen.
  auto take = [&line](int c) {
    // An empty cell is a right half, so its left half is one column back.
    if (line[c].empty() && c > 0) line[c - 1] = " ";
    if (line[c].size() == 2 && c + 1 < kMemoryColumns) line[c + 1] = " ";
  };
  for (size_t i = 0; i < sjis.size() && column < kMemoryColumns; ++column) {
    unsigned char b = static_cast<unsigned char>(sjis[i]);
    // A lead byte at the very end of the text has no partner and is placed as a single narrow
    // cell.
    bool wide = ((b >= 0x81 && b <= 0x9F) || b >= 0xE0) && i + 1 < sjis.size();
    take(column);
    if (wide) take(column + 1);
    line[column] = sjis.substr(i, wide ? 2 : 1);
    i += wide ? 2 : 1;
    // This step and the loop's own together move two columns on.
    if (wide) line[++column] = "";
  }
  return *this;
}

std::string Picture::Row(int row) const {
  std::string text;
  for (const std::string& cell : cells_[row]) text += cell;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void ExpectScreen(const Picture& picture, int rows) {
  for (int r = 0; r < rows; ++r) EXPECT_EQ(RowText(r), picture.Row(r)) << "row " << r;
}
