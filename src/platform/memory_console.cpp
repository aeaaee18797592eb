/*
 * Keeps a screen, a clock and scripted input in one global state that the back end's functions
 * share. Written bytes become narrow or wide cells, and each put repairs split neighbours, counts
 * the write and moves the cursor. Sleeps and early key reads advance the clock, which decides when
 * a queued key counts as waiting. ResetMemoryConsole must run first, since it sets the number of
 * rows; feeding the queues comes after it, as it empties them.
 */
#include "platform/memory_console.h"

#include "common/sjis.h"

MemoryConsole memory_console;

namespace {
MemoryConsole& M = memory_console;

// Leaves the write count alone, so a half blanked by its neighbour does not count as written.
void BlankCell(MemoryCell& cell) {
  cell.bytes[0] = ' ';
  cell.bytes[1] = 0;
  cell.kind = kCellNarrow;
}

void NewLine() {
  M.column = 0;
  if (M.row + 1 < M.rows) {
    ++M.row;
    return;
  }
  // Copies from the top down, so each row is read before it is overwritten. Write counts travel
  // with their cells, and the new last row starts at zero.
  for (int r = 1; r < M.rows; ++r)
    for (int c = 0; c < kMemoryColumns; ++c) M.cells[r - 1][c] = M.cells[r][c];
  for (int c = 0; c < kMemoryColumns; ++c) {
    BlankCell(M.cells[M.rows - 1][c]);
    M.cells[M.rows - 1][c].writes = 0;
  }
  ++M.scrolls;
}

// Frees the cells [column, column + width) of the halves of wide characters
// that reach into them from outside.
void Unstraddle(int column, int width) {
  // Must run before the new cells are stored, while the old kinds still stand. A narrow write at
  // column 5 blanks column 4 if it hits a right half, or column 6 if it hits a left half.
  MemoryCell* line = M.cells[M.row];
  if (line[column].kind == kCellContinuation && column > 0) BlankCell(line[column - 1]);
  int last = column + width - 1;
  if (line[last].kind == kCellWide && last + 1 < kMemoryColumns) BlankCell(line[last + 1]);
}

void Count(MemoryCell& cell) {
  if (cell.writes < 255) ++cell.writes;
}

// Wraps at once: a byte put in column 79 leaves the cursor at column 0 of the next row, so the
// next put starts inside the row.
void AdvanceBy(int width) {
  M.column += width;
  if (M.column >= kMemoryColumns) NewLine();
}

void PutNarrow(unsigned char b) {
  Unstraddle(M.column, 1);
  MemoryCell& cell = M.cells[M.row][M.column];
  cell.bytes[0] = b;
  cell.bytes[1] = 0;
  cell.kind = kCellNarrow;
  Count(cell);
  AdvanceBy(1);
}

void PutWide(unsigned char lead, unsigned char trail) {
  // The filler blank goes through PutNarrow, so it counts as a write and its wrap brings the
  // cursor to column 0 of the next row.
  if (M.column == kMemoryColumns - 1) PutNarrow(' ');
  Unstraddle(M.column, 2);
  MemoryCell& left = M.cells[M.row][M.column];
  MemoryCell& right = M.cells[M.row][M.column + 1];
  left.bytes[0] = lead;
  left.bytes[1] = trail;
  left.kind = kCellWide;
  right.bytes[0] = ' ';
  right.bytes[1] = 0;
  right.kind = kCellContinuation;
  Count(left);
  Count(right);
  AdvanceBy(2);
}

void MemoryWrite(const char* bytes, int count) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  M.bytes_written += count;
  int i = 0;
  // A lead byte written alone, then its trail byte written next at the
  // column after it, join into the character they make.
  if (M.lone_lead_column >= 0 && M.lone_lead_row == M.row && M.lone_lead_column + 1 == M.column &&
      IsSjisTrail(p[0])) {
    int lead_column = M.lone_lead_column;
    unsigned char lead = M.cells[M.row][lead_column].bytes[0];
    // Steps back onto the lead's cell: a lead at column 10 and a trail at 11 become one wide
    // character at 10, with the cursor at 12. The lead's cell has then been counted twice.
    M.column = lead_column;
    PutWide(lead, p[0]);
    i = 1;
  }
  M.lone_lead_column = -1;
  while (i < count) {
    unsigned char b = p[i];
    if (b == '\n') {
      NewLine();
      ++i;
    } else if (IsSjisLead(b) && i + 1 < count && IsSjisTrail(p[i + 1])) {
      PutWide(b, p[i + 1]);
      i += 2;
    } else {
      if (IsSjisLead(b) && i + 1 == count && M.column + 1 < kMemoryColumns) {
        // Noted before PutNarrow moves the cursor. A lead in the last column is not noted, since
        // its wrap puts the next byte on another row.
        M.lone_lead_column = M.column;
        M.lone_lead_row = M.row;
      }
      PutNarrow(b);
      ++i;
    }
  }
}

void MemoryPlace(int column, int row) {
  ++M.placements;
  if (column >= kMemoryColumns) column = kMemoryColumns - 1;
  if (row >= M.rows) row = M.rows - 1;
  // Placing the cursor right after the lone lead, where it already stood, still lets the trail
  // join; any other place forgets the lead.
  bool keeps_lone_lead = row == M.lone_lead_row && column == M.lone_lead_column + 1;
  if (!keeps_lone_lead) M.lone_lead_column = -1;
  M.column = column;
  M.row = row;
}

void MemoryBeginScreen() {
  ++M.screens_begun;
  for (int r = 0; r < M.rows; ++r)
    for (int c = 0; c < kMemoryColumns; ++c) BlankCell(M.cells[r][c]);
  M.column = 0;
  M.row = 0;
  M.lone_lead_column = -1;
}

void MemorySleep(int ms) {
  ++M.sleeps;
  if (ms > 0) {
    M.slept_ms += ms;
    M.clock_ms += ms;
  }
}

int MemoryReadChar() {
  ++M.reads;
  if (M.input_next < M.input_count) return M.input[M.input_next++];
  return -1;
}

void MemoryKeyMode(int on) { M.key_mode = on; }

int MemoryKeyWaiting() {
  ++M.key_polls;
  // Looks only at the head of the queue: a key that is ready stays hidden behind an earlier one
  // that is not.
  return M.key_next < M.key_count && M.keys[M.key_next].ready_ms <= M.clock_ms;
}

int MemoryReadKey() {
  if (M.key_next >= M.key_count) return -1;
  const MemoryKey& key = M.keys[M.key_next++];
  // With the clock at 1000, reading a key ready at 1500 sets it to 1500; no sleep is counted.
  if (key.ready_ms > M.clock_ms) M.clock_ms = key.ready_ms;  // a read waits for its key
  return key.code;
}

int64_t MemoryNow() { return M.clock_ms / 1000; }

// The entries are matched by position, so their order must follow the members of ConsoleBackend.
const ConsoleBackend memory_backend = {MemoryWrite,      MemoryPlace,    MemoryBeginScreen,
                                       MemorySleep,      MemoryReadChar, MemoryKeyMode,
                                       MemoryKeyWaiting, MemoryReadKey,  MemoryNow};
}  // namespace

void ResetMemoryConsole(int rows, int64_t clock_ms) {
  int in_use = rows < 1 ? 1 : (rows > kMemoryMaxRows ? kMemoryMaxRows : rows);
  // Going from 50 rows to 25 clears all 50, so a later reset to 50 finds no old text.
  int touched = M.rows > in_use ? M.rows : in_use;  // rows below were never written
  M.rows = in_use;
  for (int r = 0; r < touched; ++r)
    for (int c = 0; c < kMemoryColumns; ++c) {
      BlankCell(M.cells[r][c]);
      M.cells[r][c].writes = 0;
    }
  M.column = 0;
  M.row = 0;
  M.scrolls = 0;
  M.placements = 0;
  M.screens_begun = 0;
  M.bytes_written = 0;
  M.lone_lead_column = -1;
  M.lone_lead_row = -1;
  M.clock_ms = clock_ms;
  M.sleeps = 0;
  M.slept_ms = 0;
  M.input_count = 0;
  M.input_next = 0;
  M.reads = 0;
  M.key_count = 0;
  M.key_next = 0;
  M.key_polls = 0;
  M.key_mode = 0;
}

const ConsoleBackend& MemoryBackend() { return memory_backend; }

void MemoryFeedInput(const char* bytes, int count) {
  // Delivered bytes free no room: the limit is on all bytes fed since the reset, and the excess is
  // dropped. The unsigned cast keeps byte 0xFF at 255, apart from the -1 that marks the end.
  for (int i = 0; i < count && M.input_count < kMemoryQueueMax; ++i)
    M.input[M.input_count++] = static_cast<unsigned char>(bytes[i]);
}

void MemoryFeedKey(int code, int64_t ready_ms) {
  // Keys are delivered in the order fed, whatever their ready times.
  if (M.key_count < kMemoryQueueMax) M.keys[M.key_count++] = MemoryKey{code, ready_ms};
}
