#include "platform/memory/memory_console.h"

MemoryConsole memory_console;

namespace {
MemoryConsole& M = memory_console;

// The rows in use as a grid.
CellGrid Grid() { return CellGrid{&M.cells[0][0], kMemoryColumns, M.rows}; }

void PutPiece(void*, const CursorPiece& piece) {
  if (piece.kind == kPieceLineBreak || piece.kind == kPieceWrap) {
    if (piece.scrolls) {
      GridScroll(Grid());
      ++M.scrolls;
    }
    return;
  }
  GridPut(Grid(), piece);
}

void MemoryWrite(const char* bytes, int count) {
  M.source_due = 0;  // the keys answer what stands: none before a sleep again
  M.bytes_written += count;
  CursorWrite(&M.cursor, reinterpret_cast<const unsigned char*>(bytes), count, PutPiece, nullptr);
}

void MemoryPlace(int column, int row) {
  ++M.placements;
  CursorPlace(&M.cursor, column, row);
}

void MemoryBeginScreen() {
  ++M.screens_begun;
  for (int r = 0; r < M.rows; ++r)
    for (int c = 0; c < kMemoryColumns; ++c) BlankCell(&M.cells[r][c]);
  CursorHome(&M.cursor);
}

void MemorySleep(int ms) {
  ++M.sleeps;
  if (ms > 0) {
    M.slept_ms += ms;
    M.clock_ms += ms;
  }
  if (M.polled_empty) M.source_due = 1;
}

int MemoryReadChar() {
  ++M.reads;
  if (M.input_next < M.input_count) return M.input[M.input_next++];
  return -1;
}

void MemoryKeyMode(int on) { M.key_mode = on; }

int MemoryKeyWaiting() {
  ++M.key_polls;
  if (M.key_next < M.key_count && M.keys[M.key_next].ready_ms <= M.clock_ms) return 1;
  if (M.sourced > 0) return 1;
  if (M.key_next >= M.key_count && M.key_source != nullptr && M.source_due) {
    M.source_due = 0;
    M.sourced = M.key_source() + 1;
    if (M.sourced > 0) {
      M.polled_empty = 0;
      return 1;
    }
  }
  M.polled_empty = 1;
  return 0;
}

int MemoryReadKey() {
  M.polled_empty = 0;
  M.source_due = 0;
  if (M.sourced > 0) {
    const int code = M.sourced - 1;
    M.sourced = 0;
    return code;
  }
  if (M.key_next >= M.key_count) return M.key_source != nullptr ? M.key_source() : -1;
  const MemoryKey& key = M.keys[M.key_next++];
  if (key.ready_ms > M.clock_ms) M.clock_ms = key.ready_ms;  // a read waits for its key
  return key.code;
}

int64_t MemoryNow() { return M.clock_ms / 1000; }

int MemoryInteractive() { return M.interactive; }

int MemoryRepaintWanted() {
  int wanted = M.repaint_pending;
  M.repaint_pending = 0;
  return wanted;
}

void MemoryScreenSize(int* columns, int* rows) {
  *columns = M.screen_columns;
  *rows = M.screen_rows;
}

int MemoryKeysEnded() {
  return M.key_next >= M.key_count && M.sourced == 0 && M.key_source == nullptr;
}

// A tick at a time, unless told to idle whole: then on through the ticks
// until one after which a listed key is ready or a repaint is wanted (one
// tick while the keys come from a source, which answers polls). Each tick
// is a sleep of the back end installed, which a test may have put in place
// of this one's.
int MemoryIdleTicks(int tick_ms, int ticks) {
  int slept = 0;
  do {
    ConsoleSleep(tick_ms);
    ++slept;
  } while (M.idle_whole && slept < ticks && M.key_source == nullptr && M.repaint_pending == 0 &&
           !(M.key_next < M.key_count && M.keys[M.key_next].ready_ms <= M.clock_ms));
  return slept;
}

const ConsoleBackend memory_backend = {
    MemoryWrite,         MemoryPlace,      MemoryBeginScreen, MemorySleep,    MemoryReadChar,
    MemoryKeyMode,       MemoryKeyWaiting, MemoryReadKey,     MemoryNow,      MemoryInteractive,
    MemoryRepaintWanted, MemoryScreenSize, MemoryKeysEnded,   MemoryIdleTicks};
}  // namespace

void ResetMemoryConsole(int rows, int64_t clock_ms) {
  int in_use = rows < 1 ? 1 : (rows > kMemoryMaxRows ? kMemoryMaxRows : rows);
  int touched = M.rows > in_use ? M.rows : in_use;  // rows below were never written
  M.rows = in_use;
  GridClear(CellGrid{&M.cells[0][0], kMemoryColumns, touched});
  CursorReset(&M.cursor, kMemoryColumns, in_use);
  M.scrolls = 0;
  M.placements = 0;
  M.screens_begun = 0;
  M.bytes_written = 0;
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
  M.interactive = 1;
  M.repaint_pending = 0;
  M.screen_columns = 0;
  M.screen_rows = 0;
  M.key_source = nullptr;
  M.polled_empty = 0;
  M.source_due = 0;
  M.sourced = 0;
  M.idle_whole = 0;
}

const ConsoleBackend& MemoryBackend() { return memory_backend; }

void MemoryFeedInput(const char* bytes, int count) {
  for (int i = 0; i < count && M.input_count < kMemoryQueueMax; ++i)
    M.input[M.input_count++] = static_cast<unsigned char>(bytes[i]);
}

void MemoryFeedKey(int code, int64_t ready_ms) {
  if (M.key_count < kMemoryQueueMax) M.keys[M.key_count++] = MemoryKey{code, ready_ms};
}
