// The pictures of the game for the README and the release: the battle screen
// standing with its first messages, and the field with the Pawn on its way
// to the hero. The game's own code draws them on the in-memory console (an
// 80 x 24 screen at a fixed clock, so the same battle every time), and each
// cell of its grid becomes one glyph of an SVG picture, placed at its cell:
// a full-width character covers two cells whatever the font makes of it.
//
//   pictures write DATA_DIR PICTURE_DIR   draws battle.svg and field.svg there
//   pictures check DATA_DIR PICTURE_DIR   each picture there must show the
//                                         cells of the frame this build draws
//   pictures text DATA_DIR battle|field   the frame as UTF-8 text
//
// DATA_DIR holds the data files the frames are drawn from (gamedata/).
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/battle.h"
#include "flow/field.h"
#include "platform/console.h"
#include "platform/memory/memory_console.h"

namespace {

constexpr int kScreenRows = 24;
// 2026-01-01 12:00:00 UTC, in milliseconds: the clock, and so the seed, of
// the pictured battle.
constexpr int64_t kClockMs = 1767268800000;
// How long the Pawn pursues in the field's picture before q ends the field,
// counted from the start (the two wipes take 1140 ms of it).
constexpr int64_t kFieldRunMs = 2500;

// The picture's geometry in pixels: a cell is half as wide as the font is
// high, as a full-width glyph of a Japanese monospace font is one em.
constexpr int kCellWidth = 8;
constexpr int kRowHeight = 20;
constexpr int kFontSize = 16;
constexpr int kMargin = 8;
constexpr int kBaseline = 15;  // from the top of a row

// A frame: per row, per column, the Shift_JIS bytes the cell shows, "" for
// the right half of a full-width character.
typedef std::vector<std::vector<std::string>> Grid;

struct Picture {
  const char* name;   // the file, in PICTURE_DIR
  const char* title;  // UTF-8
  Grid (*draw)();
};

// The screen's rows, down to the last one that shows anything.
Grid Capture() {
  Grid grid;
  int used = 1;
  for (int r = 0; r < memory_console.rows; ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < kMemoryColumns; ++c) {
      const MemoryCell& cell = memory_console.cells[r][c];
      if (cell.kind == kCellContinuation) {
        row.push_back("");
      } else {
        row.push_back(
            std::string(reinterpret_cast<const char*>(cell.bytes), cell.kind == kCellWide ? 2 : 1));
        if (cell.bytes[0] != ' ') used = r + 1;
      }
    }
    grid.push_back(row);
  }
  grid.resize(static_cast<size_t>(used));
  return grid;
}

void UseScreen() {
  ResetMemoryConsole(kScreenRows, kClockMs);
  memory_console.screen_columns = kMemoryColumns;
  memory_console.screen_rows = kScreenRows;
}

// The battle: the screen as it stands when the first hero turn waits for
// Enter, the Pawn's first blow above it.
Grid battle_frame;
bool battle_frame_taken = false;
int (*memory_read_char)() = nullptr;

int ReadCharAfterCapture() {
  if (!battle_frame_taken) {
    battle_frame = Capture();
    battle_frame_taken = true;
  }
  return memory_read_char();
}

Grid DrawBattle() {
  UseScreen();
  static ConsoleBackend backend;
  backend = MemoryBackend();
  memory_read_char = backend.read_char;
  backend.read_char = ReadCharAfterCapture;
  UseConsoleBackend(&backend);
  battle_frame_taken = false;
  RunBattleProgram();  // plays on to the end: every later read finds no input
  return battle_frame;
}

// The field: the wipes, then the Pawn's pursuit until q comes.
Grid DrawField() {
  UseScreen();
  UseConsoleBackend(&MemoryBackend());
  MemoryFeedKey('q', kClockMs + kFieldRunMs);
  if (RunFieldProgram() != 0) {
    fprintf(stderr, "pictures: the field did not end with status 0\n");
    exit(2);
  }
  return Capture();
}

const Picture kPictures[] = {
    {"battle.svg", u8"チェス駒バトル: バトルの画面", DrawBattle},
    {"field.svg", u8"チェス駒バトル: フィールド", DrawField},
};

// Converts with iconv; false when the text does not convert whole.
bool Convert(const char* to, const char* from, const std::string& in, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::vector<char> buffer(in.size() * 4 + 4);
  char* source = const_cast<char*>(in.data());
  size_t source_left = in.size();
  char* target = buffer.data();
  size_t target_left = buffer.size();
  bool whole = iconv(cd, &source, &source_left, &target, &target_left) != static_cast<size_t>(-1);
  iconv_close(cd);
  out->assign(buffer.data(), static_cast<size_t>(target - buffer.data()));
  return whole && source_left == 0;
}

std::string Utf8(const std::string& sjis) {
  std::string utf8;
  if (!Convert("UTF-8", "CP932", sjis, &utf8)) {
    fprintf(stderr, "pictures: a cell holds bytes that are not Shift_JIS\n");
    exit(2);
  }
  return utf8;
}

std::string RowText(const std::vector<std::string>& row) {
  std::string sjis;
  for (const std::string& cell : row) sjis += cell;
  while (!sjis.empty() && sjis.back() == ' ') sjis.pop_back();
  return Utf8(sjis);
}

std::string Escape(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else if (c == '>') {
      escaped += "&gt;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string Unescape(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 4, "&lt;") == 0) {
      plain += '<';
      i += 3;
    } else if (text.compare(i, 4, "&gt;") == 0) {
      plain += '>';
      i += 3;
    } else if (text.compare(i, 5, "&amp;") == 0) {
      plain += '&';
      i += 4;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

// The bytes of the UTF-8 character that starts with lead.
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

int PictureWidth() { return 2 * kMargin + kMemoryColumns * kCellWidth; }
int PictureHeight(int rows) { return 2 * kMargin + rows * kRowHeight; }
int RowBaseline(int row) { return kMargin + row * kRowHeight + kBaseline; }
int CellX(int column) { return kMargin + column * kCellWidth; }

// One <text> a row that shows anything, one <tspan> a glyph, each at the x
// of its cell; blanks are left out.
std::string Svg(const Grid& grid, const char* title) {
  const int width = PictureWidth();
  const int height = PictureHeight(static_cast<int>(grid.size()));
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\">\n";
  svg += std::string("<title>") + title + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#1d1f21\"/>\n";
  svg +=
      "<g font-family=\"'Noto Sans Mono CJK JP','Source Han Code JP','MS Gothic','Osaka-Mono',"
      "monospace\" font-size=\"" +
      std::to_string(kFontSize) + "\" fill=\"#e0e0e0\">\n";
  for (size_t r = 0; r < grid.size(); ++r) {
    std::string glyphs;
    for (size_t c = 0; c < grid[r].size(); ++c) {
      const std::string& cell = grid[r][c];
      if (cell.empty() || cell == " ") continue;
      glyphs += "<tspan x=\"" + std::to_string(CellX(static_cast<int>(c))) + "\">" +
                Escape(Utf8(cell)) + "</tspan>";
    }
    if (glyphs.empty()) continue;
    svg += "<text y=\"" + std::to_string(RowBaseline(static_cast<int>(r))) + "\">" + glyphs +
           "</text>\n";
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

// The number after "name=\"" at text[at], and where the number ends; false
// when it is not there.
bool ReadNumber(const std::string& text, size_t at, const char* name, long* number, size_t* end) {
  const std::string head = std::string(name) + "=\"";
  if (text.compare(at, head.size(), head) != 0) return false;
  const char* start = text.c_str() + at + head.size();
  char* after = nullptr;
  *number = strtol(start, &after, 10);
  if (after == start || *after != '"') return false;
  *end = static_cast<size_t>(after - text.c_str()) + 1;
  return true;
}

// Reads a picture back into the cells it shows; false, with a reason, when
// it is not a picture of this form.
bool ReadSvg(const std::string& svg, Grid* grid, std::string* why) {
  long height = 0;
  size_t at = svg.find("height=\"");
  if (at == std::string::npos || !ReadNumber(svg, at, "height", &height, &at) ||
      height <= 2 * kMargin || (height - 2 * kMargin) % kRowHeight != 0) {
    *why = "no height of whole rows";
    return false;
  }
  grid->assign(static_cast<size_t>((height - 2 * kMargin) / kRowHeight),
               std::vector<std::string>(kMemoryColumns, " "));
  for (at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at)) {
    long y = 0;
    if (!ReadNumber(svg, at + 6, "y", &y, &at) || svg.compare(at, 1, ">") != 0) {
      *why = "a <text> without its y";
      return false;
    }
    ++at;
    const long row = (y - kMargin - kBaseline) / kRowHeight;
    if (row < 0 || row >= static_cast<long>(grid->size()) ||
        RowBaseline(static_cast<int>(row)) != y) {
      *why = "a row at y=" + std::to_string(y);
      return false;
    }
    std::vector<std::string>& cells = (*grid)[static_cast<size_t>(row)];
    while (svg.compare(at, 7, "<tspan ") == 0) {
      long x = 0;
      size_t close = std::string::npos;
      if (ReadNumber(svg, at + 7, "x", &x, &at) && svg.compare(at, 1, ">") == 0)
        close = svg.find("</tspan>", at);
      const long column = (x - kMargin) / kCellWidth;
      if (close == std::string::npos || column < 0 || column >= kMemoryColumns ||
          CellX(static_cast<int>(column)) != x) {
        *why = "a glyph off the cells in row " + std::to_string(row);
        return false;
      }
      const std::string glyph = Unescape(svg.substr(at + 1, close - at - 1));
      std::string sjis;
      const size_t c = static_cast<size_t>(column);
      if (glyph.empty() || Utf8Length(static_cast<unsigned char>(glyph[0])) != glyph.size() ||
          !Convert("CP932", "UTF-8", glyph, &sjis) || sjis.empty() || sjis.size() > 2 ||
          c + sjis.size() > cells.size()) {
        *why = "a glyph that is not one character of the cells in row " + std::to_string(row);
        return false;
      }
      cells[c] = sjis;
      if (sjis.size() == 2) cells[c + 1] = "";
      at = close + 8;
    }
    if (svg.compare(at, 7, "</text>") != 0) {
      *why = "a <text> that holds more than glyphs in row " + std::to_string(row);
      return false;
    }
  }
  return true;
}

bool ReadFile(const std::string& path, std::string* bytes) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[4096];
  size_t n;
  bytes->clear();
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, n);
  bool ok = ferror(file) == 0;
  fclose(file);
  return ok;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && ok;
}

// The scratch folder the frames are played in; it goes when the tool ends,
// also by the game's own exit (a data file that cannot be read).
std::string scratch;
void RemoveScratch() {
  std::error_code error;
  if (!scratch.empty()) std::filesystem::remove_all(scratch, error);
  scratch.clear();
}

// Draws every picture's frame from the data files in data_dir, played in a
// scratch copy of them, so that nothing the game writes (a saved hero)
// reaches data_dir.
std::vector<Grid> DrawFrames(const char* data_dir) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path here = fs::current_path();
  std::string folder = (fs::temp_directory_path() / "pictures_XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    fprintf(stderr, "pictures: cannot make a scratch folder: %s\n", strerror(errno));
    exit(2);
  }
  scratch = folder;
  atexit(RemoveScratch);
  for (const fs::directory_entry& entry : fs::directory_iterator(data_dir, error)) {
    if (!entry.is_regular_file()) continue;
    fs::copy_file(entry.path(), fs::path(scratch) / entry.path().filename(), error);
    if (error) break;
  }
  if (error) {
    fprintf(stderr, "pictures: cannot copy %s: %s\n", data_dir, error.message().c_str());
    exit(2);
  }
  fs::current_path(scratch);
  std::vector<Grid> frames;
  for (const Picture& picture : kPictures) frames.push_back(picture.draw());
  fs::current_path(here);
  RemoveScratch();
  return frames;
}

// The rows where the picture and the frame differ, as text.
void ReportDifference(const char* name, const Grid& shown, const Grid& drawn) {
  fprintf(stderr, "%s: the picture differs from the frame\n", name);
  if (shown.size() != drawn.size())
    fprintf(stderr, "  the picture shows %zu rows, the frame %zu\n", shown.size(), drawn.size());
  size_t rows = shown.size() > drawn.size() ? shown.size() : drawn.size();
  for (size_t r = 0; r < rows; ++r) {
    std::string a = r < shown.size() ? RowText(shown[r]) : "(none)";
    std::string b = r < drawn.size() ? RowText(drawn[r]) : "(none)";
    if (r < shown.size() && r < drawn.size() && shown[r] == drawn[r]) continue;
    fprintf(stderr, "  row %zu, picture: %s\n  row %zu, frame:   %s\n", r, a.c_str(), r, b.c_str());
  }
}

int Usage() {
  fprintf(stderr,
          "usage: pictures write DATA_DIR PICTURE_DIR\n"
          "       pictures check DATA_DIR PICTURE_DIR\n"
          "       pictures text DATA_DIR battle|field\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string mode = argv[1];
  const std::string where = argv[3];
  std::vector<Grid> frames = DrawFrames(argv[2]);
  const size_t count = sizeof kPictures / sizeof kPictures[0];
  if (mode == "text") {
    for (size_t i = 0; i < count; ++i) {
      if (where + ".svg" != kPictures[i].name) continue;
      for (const std::vector<std::string>& row : frames[i]) printf("%s\n", RowText(row).c_str());
      return 0;
    }
    return Usage();
  }
  if (mode != "write" && mode != "check") return Usage();
  int status = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::string path = where + "/" + kPictures[i].name;
    const std::string svg = Svg(frames[i], kPictures[i].title);
    if (mode == "write") {
      if (!WriteFile(path, svg)) {
        fprintf(stderr, "pictures: cannot write %s: %s\n", path.c_str(), strerror(errno));
        return 2;
      }
      continue;
    }
    std::string committed, why;
    Grid shown;
    if (!ReadFile(path, &committed)) {
      fprintf(stderr, "%s: cannot read it: %s\n", path.c_str(), strerror(errno));
      status = 1;
    } else if (!ReadSvg(committed, &shown, &why)) {
      fprintf(stderr, "%s: not a picture of the game's cells: %s\n", path.c_str(), why.c_str());
      status = 1;
    } else if (shown != frames[i]) {
      ReportDifference(path.c_str(), shown, frames[i]);
      status = 1;
    } else if (committed != svg) {
      fprintf(stderr, "%s: the right cells, drawn by another version of this tool\n", path.c_str());
      status = 1;
    }
  }
  if (status != 0) fprintf(stderr, "draw the pictures again: bash scripts/pictures\n");
  return status;
}
