// The rows under the battle picture in the field: a status line, the log of
// the battle's last message lines, and a line of help. The picture above
// stays where it stands; the log shows its newest line at the bottom and
// drops the oldest, as a fixed archive of lines.
#pragma once

constexpr int kStatusRow = 12;    // both sides' hit points and what stands
constexpr int kLogTop = 13;       // the log's first row
constexpr int kLogRows = 6;       // rows 13 to 18
constexpr int kHelpRow = 19;      // the keys
constexpr int kLogWidth = 79;     // columns a row shows at most: never the last one
constexpr int kLogLineMax = 160;  // bytes a line keeps (79 columns of Shift_JIS and its zero)
constexpr int kLogArchive = 128;  // lines the log keeps, of which the last kLogRows show

struct MessageLog {
  char lines[kLogArchive][kLogLineMax];  // the newest lines of the battle, oldest first
  int count;                             // lines in it, 0 to kLogArchive
  int dropped;                           // older lines of the battle no longer kept
  char partial[kLogLineMax];             // the line begun and not yet ended, shown as the newest
  int partial_bytes;                     // its length
};
extern MessageLog message_log;

// Empties the log (nothing drawn): a battle begins.
void ClearMessageLog();
// Adds text to the log: each line break ends a line; an empty line is not
// kept; a line wider than the row is cut at its last whole character. The
// log's rows are drawn again.
void AddToMessageLog(const char* text);
// Ends the line begun, if any (a message that ends without a line break).
void EndMessageLogLine();
// The log's rows, the newest line at the bottom, each padded with blanks.
void DrawMessageLog();
// One of the rows, padded with blanks to kLogWidth; a text wider is cut.
void DrawLogAreaRow(int row, const char* text);
