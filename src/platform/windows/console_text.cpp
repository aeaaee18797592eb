#include "platform/windows/console_text.h"

#include <windows.h>

namespace {

void SendText(ConsoleText* t) {
  if (t->count > 0) t->send(t->text, t->count);
  t->count = 0;
}

void Add(ConsoleText* t, const wchar_t* w, int n) {
  if (t->count + n > kConsoleTextMax) SendText(t);
  for (int k = 0; k < n; ++k) t->text[t->count++] = w[k];
}

// One character of the code page; where it has none, a placeholder as wide
// as the bytes.
void AddCharacter(ConsoleText* t, const unsigned char* bytes, int count) {
  wchar_t w[4];
  int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes),
                              count, w, 4);
  if (n > 0)
    Add(t, w, n);
  else
    Add(t, count == 2 ? L"\xFF1F" : L"?", 1);
}

void AddPiece(void* context, const CursorPiece& piece) {
  ConsoleText* t = static_cast<ConsoleText*>(context);
  t->lowest_drawn = CursorLowestDrawn(t->lowest_drawn, piece);
  switch (piece.kind) {
    case kPieceNarrow: {
      unsigned char b = piece.bytes[0];
      if (b < 0x20 || b == 0x7F || (b >= 0x80 && !(b >= 0xA1 && b <= 0xDF)))
        Add(t, L"?", 1);
      else
        AddCharacter(t, piece.bytes, 1);
      break;
    }
    case kPieceRejoin:  // back over the placeholder of the lead byte
      SendText(t);
      t->place(piece.column, piece.row);
      AddCharacter(t, piece.bytes, 2);
      break;
    case kPieceWide:
      AddCharacter(t, piece.bytes, 2);
      break;
    case kPieceLineBreak:
      Add(t, L"\n", 1);
      break;
    default:  // the console wraps by itself
      break;
  }
}

}  // namespace

void ConsoleTextInit(ConsoleText* t, void (*send)(const wchar_t*, int), int (*place)(int, int),
                     int width, int rows) {
  CursorReset(&t->cursor, width, rows);
  t->lowest_drawn = -1;
  t->count = 0;
  t->send = send;
  t->place = place;
}

void ConsoleTextWrite(ConsoleText* t, const char* bytes, int count) {
  CursorWrite(&t->cursor, reinterpret_cast<const unsigned char*>(bytes), count, AddPiece, t);
  SendText(t);
}

void ConsoleTextPlace(ConsoleText* t, int column, int row) {
  CursorModel to = t->cursor;
  CursorPlace(&to, column, row);  // within the buffer
  if (t->place(to.column, to.row)) t->cursor = to;
}

void ConsoleTextCleared(ConsoleText* t) {
  CursorHome(&t->cursor);
  t->lowest_drawn = -1;
}

void ConsoleTextFollow(ConsoleText* t, int column, int row) {
  CursorPlace(&t->cursor, column, row);
  // An echo that ended at the start of a row ended on the row above it, or
  // took no room at all.
  const int echoed_to = column > 0 ? row : row - 1;
  if (echoed_to > t->lowest_drawn) t->lowest_drawn = echoed_to;
}

void ConsoleTextEnd(ConsoleText* t) {
  const CursorModel& c = t->cursor;
  const CursorWayOut way = CursorWayOutFrom(c.column, c.row, t->lowest_drawn);
  if (way == kWayOutStay) return;
  if (way == kWayOutBelowLowest) ConsoleTextPlace(t, 0, t->lowest_drawn);
  ConsoleTextWrite(t, "\n", 1);  // the console's line break goes to the start of the next row
}
