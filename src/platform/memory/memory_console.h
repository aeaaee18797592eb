// The in-memory console: a back end that keeps what a terminal would show, as
// cells of Shift_JIS bytes, so that tests can read the screen cell by cell.
// The cursor moves as the shared cursor model says, as on the terminal; a
// double-byte character takes two cells, the second marked as its
// continuation, and a write over either half blanks the other. Sleeps
// advance a clock instead of sleeping; input comes from scripted queues.
// It is built into the tests, benches and fuzz targets, not the programs.
#pragma once

#include <cstdint>

#include "platform/console.h"
#include "platform/cursor.h"
#include "platform/grid.h"

constexpr int kMemoryColumns = 80;
constexpr int kMemoryMaxRows = 400;
constexpr int kMemoryQueueMax = 4096;

typedef GridCell MemoryCell;  // a cell as platform/grid.h keeps it

struct MemoryKey {
  int code;          // key code delivered by read_key
  int64_t ready_ms;  // clock time from which the key counts as waiting
};

struct MemoryConsole {
  MemoryCell cells[kMemoryMaxRows][kMemoryColumns];  // the screen, row by row
  int rows;                         // rows in use (scrolling happens below the last)
  CursorModel cursor;               // the cursor, 80 columns by rows
  int scrolls;                      // rows scrolled off the top so far
  int placements;                   // cursor placements received
  int screens_begun;                // begin_screen calls
  int64_t bytes_written;            // bytes received by write_bytes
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
  int interactive;                  // what interactive answers (1 after a reset)
  int repaint_pending;              // what repaint_wanted answers next, then 0
  int screen_columns;               // what screen_size answers (0 after a reset: unknown)
  int screen_rows;                  // likewise
  // Keys that come as the program waits for them, once the queue is empty
  // (nullptr after a reset): asked for a code when a key is read, and when
  // keys are polled after a sleep that followed a poll that found none,
  // nothing written since (the keys of a player who answers the picture
  // that stands, so that dropping what is waiting ends); -1 for none. While
  // it is set the keys never end.
  int (*key_source)();
  int polled_empty;  // the last poll found no key
  int source_due;    // a sleep since then: the source may give one to a poll
  int sourced;       // 1 + the code the source gave a poll, for the next read; 0: none
  // 0 (after a reset): idle_ticks sleeps one tick, as a back end that cannot
  // wait on its input; 1: it sleeps the ticks in which nothing comes, as
  // the terminal's does. Its sleeps are counted a tick each either way.
  int idle_whole;
};

extern MemoryConsole memory_console;

// Blanks the screen, homes the cursor, empties the queues and sets the clock
// to clock_ms; rows is clamped to 1..kMemoryMaxRows.
void ResetMemoryConsole(int rows, int64_t clock_ms);
const ConsoleBackend& MemoryBackend();
void MemoryFeedInput(const char* bytes, int count);
void MemoryFeedKey(int code, int64_t ready_ms);
