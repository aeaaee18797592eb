// The in-memory console: a back end that keeps what a terminal would show, as
// cells of Shift_JIS bytes, so that tests can read the screen cell by cell.
// It keeps the rules of the terminal back end: a double-byte character takes
// two cells (the second marked as its continuation; a write over either half
// blanks the other), writing past the right edge wraps to the next row, a
// double-byte character that would straddle the edge leaves a blank and goes
// to the next row, a line break goes to column 0 of the next row, and a line
// break or wrap below the last row scrolls. Sleeps advance a clock instead of
// sleeping; input comes from scripted queues.
#pragma once

#include <cstdint>

#include "platform/console.h"

constexpr int kMemoryColumns = 80;
constexpr int kMemoryMaxRows = 400;
constexpr int kMemoryQueueMax = 4096;

enum MemoryCellKind : uint8_t {
  kCellNarrow = 0,        // one byte in bytes[0]
  kCellWide = 1,          // lead and trail in bytes[0], bytes[1]; the next cell continues it
  kCellContinuation = 2,  // right half of the wide character to its left
};

struct MemoryCell {
  unsigned char bytes[2];  // the cell's Shift_JIS bytes (a blank is one space)
  uint8_t kind;            // MemoryCellKind
  uint8_t writes;          // how many writes covered this cell (stops at 255)
};

struct MemoryKey {
  int code;          // key code delivered by read_key
  int64_t ready_ms;  // clock time from which the key counts as waiting
};

struct MemoryConsole {
  MemoryCell cells[kMemoryMaxRows][kMemoryColumns];  // the screen, row by row
  int rows;                         // rows in use (scrolling happens below the last)
  int column;                       // cursor column
  int row;                          // cursor row
  int scrolls;                      // rows scrolled off the top so far
  int placements;                   // cursor placements received
  int screens_begun;                // begin_screen calls
  int64_t bytes_written;            // bytes received by write_bytes
  int lone_lead_column;             // where a write ended in a lone lead byte, or -1
  int lone_lead_row;                // its row
  int64_t clock_ms;                 // the settable clock; sleeps advance it
  int sleeps;                       // sleep calls received
  int64_t slept_ms;                 // milliseconds asked of those sleeps
  int input[kMemoryQueueMax];       // scripted line-buffered input bytes
  int input_count;                  // bytes queued
  int input_next;                   // next byte to deliver
  int reads;                        // read_char calls, the ones at the end included
  MemoryKey keys[kMemoryQueueMax];  // scripted key codes
  int key_count;                    // key codes queued
  int key_next;                     // next key code to deliver
  int key_polls;                    // key_waiting calls
  int key_mode;                     // the last key_mode asked for
};

extern MemoryConsole memory_console;

// Blanks the screen, homes the cursor, empties the queues and sets the clock
// to clock_ms; rows is clamped to 1..kMemoryMaxRows.
void ResetMemoryConsole(int rows, int64_t clock_ms);
const ConsoleBackend& MemoryBackend();
void MemoryFeedInput(const char* bytes, int count);
void MemoryFeedKey(int code, int64_t ready_ms);
