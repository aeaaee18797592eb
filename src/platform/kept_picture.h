// The kept picture: what the game drew and what the terminal shows, and what
// a flush sends of the difference between them, with the cheapest moves. The
// terminal encoder's procedures call it; it writes only into the encoder's
// append buffer, through the conversion, and calls nothing of the encoder's.
// Nothing else includes it.
#pragma once

#include "platform/encoder.h"

namespace kept_picture {

// The row may differ from what the terminal shows.
void MarkDirty(TerminalOutput* t, int row);
// Moves the terminal's cursor to a place by the cheapest bytes.
void MoveTo(TerminalOutput* t, int column, int row);
// Sends the whole difference between the two pictures.
void SendPicture(TerminalOutput* t);
// A piece of the cursor model into the drawn picture; a line break or wrap
// on the last row sends what was drawn and scrolls the terminal.
void PutPiece(TerminalOutput* t, const CursorPiece& piece);
// Lays the grids over the pictures' cells for a screen of the model's size,
// the drawn cells kept where they stand (those that fit), everything to be
// drawn again.
void LayOut(TerminalOutput* t, const CellGrid& before);

}  // namespace kept_picture
