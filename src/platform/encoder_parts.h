// What the terminal encoder's two files share: encoder.cpp (the conversion,
// the flowing way and the encoder's procedures) and kept_picture.cpp (the
// kept picture and what a flush sends of it). Nothing else includes it.
#pragma once

#include "platform/encoder.h"

namespace encoder_parts {

// encoder.cpp.
// Opens the one conversion descriptor, on first use.
void OpenConversion();
// Every append is a whole character or sequence of a few bytes; a full
// buffer goes out before it, so that no write splits one.
void Append(TerminalOutput* t, const char* bytes, int count);
// An escape sequence ESC [ <n> <final>, into seq; its length. A number of 1
// or less is left out where the terminal takes 1 for it.
int Sequence(char* seq, int n, char final_byte, bool one_is_default);
// An absolute placement, 0-based, in its shortest form, into seq; its length.
int Placement(char* seq, int column, int row);
// What the terminal is sent for one narrow byte, into out; its length.
int NarrowBytes(const TerminalOutput* t, unsigned char b, char* out);
// How a double-byte character goes out.
enum WideKind { kWideShown, kWideAmbiguous, kWidePlaceholder };
// The bytes the terminal is sent for a pair, into out (at least 8 bytes);
// their length, and in *kind whether the terminal may show it one cell wide.
int WideBytes(const TerminalOutput* t, const unsigned char pair[2], char* out, WideKind* kind);
// Notes the lowest row drawn and the scrolls that a piece makes.
void NoteDrawn(TerminalOutput* t, const CursorPiece& piece);

// kept_picture.cpp.
// The row may differ from what the terminal shows.
void MarkDirty(TerminalOutput* t, int row);
// Moves the terminal's cursor to a place by the cheapest bytes.
void MoveTo(TerminalOutput* t, int column, int row);
// Sends the whole difference between the two pictures.
void SendPicture(TerminalOutput* t);
// The cursor model's piece function while the picture is kept.
void KeepPiece(void* context, const CursorPiece& piece);
// Lays the grids over the pictures' cells for a screen of the model's size,
// the drawn cells kept where they stand (those that fit), everything to be
// drawn again.
void LayOut(TerminalOutput* t, const CellGrid& before);

}  // namespace encoder_parts
