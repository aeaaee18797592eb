// The field map: 19 rows by 54 columns of cells, one per byte of the map
// file. A cell of 0 is open ground (the file's space or NUL byte), anything
// else a wall. Grid coordinates are console coordinates.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int kFieldRows = 19;
constexpr int kFieldColumns = 54;

// Each cell: the byte read (0..255, the line break 10), 0 for a space, -1
// past the end of the file.
extern int32_t FieldMap[kFieldRows][kFieldColumns];

// Reads exactly 1026 characters of the named file into the grid, row by row;
// a CR LF pair reads as one line break. Ends the process with status -1 when
// the file cannot be opened or read, drawing nothing: one line on standard
// error says which file and why.
void LoadFieldMap(const char* file_name);

// The reader behind it, on a file already open.
void ReadFieldMap(FILE* file);

// Writes every cell that is not 0 at its own place, one byte each.
void DrawFieldMap();

// The cell at a column and row; a place outside the grid reads as a wall.
int32_t FieldCell(int column, int row);
