/*
 * Turns written bytes into pieces for the caller's function and moves the model's column and row
 * past each one. CursorWrite drives the loop; Emit reports a piece from the position as it stands,
 * and only then do Advance or NextRow change it. CursorReset must come first, since the other
 * model procedures rely on its width and rows. The last two functions use no model, only values
 * the caller keeps.
 */
#include "platform/cursor.h"

#include "common/sjis.h"

namespace {

void Emit(CursorModel* m, CursorPieceFn fn, void* context, uint8_t kind, unsigned char a,
          unsigned char b) {
  CursorPiece piece = {kind, {a, b}, m->column, m->row, 0};
  // Read before NextRow changes the row: with 25 rows, a break on row 24 scrolls, one on row 23
  // does not.
  if (kind == kPieceLineBreak || kind == kPieceWrap) piece.scrolls = m->row + 1 >= m->rows;
  fn(context, piece);
}

void NextRow(CursorModel* m, uint8_t kind, CursorPieceFn fn, void* context) {
  Emit(m, fn, context, kind, 0, 0);
  m->column = 0;
  if (m->row + 1 < m->rows) ++m->row;
}

void Advance(CursorModel* m, int cells, CursorPieceFn fn, void* context) {
  m->column += cells;
  if (m->column >= m->width) {
    // A pair at column 78 of 80 brings the column to 80, which is off the screen; the wrap piece
    // reports 79.
    m->column = m->width - 1;  // where the wrap leaves from
    NextRow(m, kPieceWrap, fn, context);
  }
}

void Narrow(CursorModel* m, unsigned char b, CursorPieceFn fn, void* context) {
  Emit(m, fn, context, kPieceNarrow, b, 0);
  Advance(m, 1, fn, context);
}

int Clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

void CursorReset(CursorModel* m, int width, int rows) {
  m->width = width < 2 ? 2 : width;
  m->rows = rows < 1 ? 1 : rows;
  CursorHome(m);
}

void CursorHome(CursorModel* m) {
  m->column = 0;
  m->row = 0;
  m->lone_lead_column = -1;
  m->lone_lead_row = -1;
  m->lone_lead = 0;
}

void CursorResize(CursorModel* m, int width, int rows) {
  m->width = width < 2 ? 2 : width;
  m->rows = rows < 1 ? 1 : rows;
  m->column = Clamp(m->column, 0, m->width - 1);
  m->row = Clamp(m->row, 0, m->rows - 1);
  m->lone_lead_column = -1;
}

void CursorWrite(CursorModel* m, const unsigned char* p, int count, CursorPieceFn fn,
                 void* context) {
  if (count <= 0) return;  // a write of nothing changes nothing
  int i = 0;
  if (count > 0 && m->lone_lead_column >= 0 && m->lone_lead_row == m->row &&
      m->lone_lead_column + 1 == m->column && IsSjisTrail(p[0])) {
    // With the lead at column 5 the cursor stands at 6; stepping back and advancing 2 ends at 7,
    // as for an unsplit pair.
    m->column = m->lone_lead_column;
    Emit(m, fn, context, kPieceRejoin, m->lone_lead, p[0]);
    Advance(m, 2, fn, context);
    i = 1;
  }
  m->lone_lead_column = -1;
  for (; i < count; ++i) {
    unsigned char b = p[i];
    if (b == '\n') {
      NextRow(m, kPieceLineBreak, fn, context);
    } else if (IsSjisLead(b) && i + 1 < count && IsSjisTrail(p[i + 1])) {
      // The blank fills the last column, so Narrow itself wraps and the pair starts at column 0.
      if (m->column == m->width - 1) Narrow(m, ' ', fn, context);
      Emit(m, fn, context, kPieceWide, b, p[i + 1]);
      Advance(m, 2, fn, context);
      ++i;
    } else {
      // Noted before Narrow moves the column. In the last column Narrow would wrap, leaving no
      // cell beside the lead for its trail.
      if (IsSjisLead(b) && i + 1 == count && m->column + 1 < m->width) {
        m->lone_lead_column = m->column;
        m->lone_lead_row = m->row;
        m->lone_lead = b;
      }
      Narrow(m, b, fn, context);
    }
  }
}

void CursorPlace(CursorModel* m, int column, int row) {
  column = Clamp(column, 0, m->width - 1);
  row = Clamp(row, 0, m->rows - 1);
  if (!(row == m->lone_lead_row && column == m->lone_lead_column + 1)) m->lone_lead_column = -1;
  m->column = column;
  m->row = row;
}

int CursorLowestDrawn(int lowest_drawn, const CursorPiece& piece) {
  if (piece.kind == kPieceNarrow || piece.kind == kPieceWide || piece.kind == kPieceRejoin)
    return piece.row > lowest_drawn ? piece.row : lowest_drawn;
  // A lowest row of 0 becomes -1: the only drawn row has left the screen.
  if (piece.scrolls && lowest_drawn >= 0) return lowest_drawn - 1;
  return lowest_drawn;
}

CursorWayOut CursorWayOutFrom(int column, int row, int lowest_drawn) {
  // An unknown place (-1, -1) fails the column test, so it never counts as a clear row.
  if (column == 0 && row > lowest_drawn) return kWayOutStay;
  if (lowest_drawn < 0) return kWayOutNextRow;
  return kWayOutBelowLowest;
}
