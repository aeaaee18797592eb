/*
 * Fills one global grid from the map file, which DrawFieldMap and FieldCell then read.
 * LoadFieldMap opens the file, has ReadFieldMap fill the grid and closes it. Until then the grid
 * is all zeros, which FieldCell reports as open ground.
 */
#include "field/map.h"

#include <cstdio>
#include <cstdlib>

#include "data/data_file.h"
#include "screen/writer.h"

int32_t FieldMap[kFieldRows][kFieldColumns];

namespace {

// One character as text mode gives it: CR LF comes as one line break.
int ReadCharacter(FILE* file) {
  int c = fgetc(file);
  if (c == '\r') {
    // A CR without LF stays a CR, and the character after it goes back to be read as the next
    // cell.
    int next = fgetc(file);
    if (next == '\n') return '\n';
    if (next != EOF) ungetc(next, file);
  }
  return c;
}

}  // namespace

void LoadFieldMap(const char* file_name) {
  DataFileFailure failure;
  FILE* file = OpenDataFile(file_name, nullptr, &failure);
  if (file != nullptr) {
    ReadFieldMap(file);
    // A failure found at closing ends the process too, even though the grid is already filled.
    if (CloseDataFile(file, file_name, &failure)) return;
  }
  ReportDataFileFailure(failure);
  exit(-1);
}

void ReadFieldMap(FILE* file) {
  for (int row = 0; row < kFieldRows; ++row) {
    for (int column = 0; column < kFieldColumns; ++column) {
      int c = ReadCharacter(file);
      FieldMap[row][column] = c == ' ' ? 0 : c;  // EOF is -1
    }
  }
}

void DrawFieldMap() {
  for (int row = 0; row < kFieldRows; ++row) {
    for (int column = 0; column < kFieldColumns; ++column) {
      PlaceCursor(column, row);
      int32_t cell = FieldMap[row][column];
      // The mask turns a cell of -1 into byte 255.
      if (cell != 0) WriteFormatted("%c", static_cast<int>(static_cast<uint32_t>(cell) & 0xFFu));
    }
  }
}

int32_t FieldCell(int column, int row) {
  if (column < 0 || row < 0 || column >= kFieldColumns || row >= kFieldRows) return -1;
  return FieldMap[row][column];
}
