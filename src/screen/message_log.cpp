/*
 * Gathers text into a partial line, moves finished lines into a fixed archive and redraws the
 * newest rows. Bytes collect across calls until a line break or EndMessageLogLine hands them to
 * KeepLine. Width is counted in whole Shift_JIS characters, so cutting a line to the row never
 * splits one.
 */
#include "screen/message_log.h"

#include <cstring>

#include "common/sjis.h"
#include "screen/writer.h"

MessageLog message_log;

namespace {

// The bytes of text that fit in width columns, whole characters only.
int BytesWithin(const char* text, int bytes, int width) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int at = 0, columns = 0;
  while (at < bytes) {
    // A lead byte with no valid trail counts as one column; the bounds test comes first, so p[at +
    // 1] stays within bytes.
    int step = (IsSjisLead(p[at]) && at + 1 < bytes && IsSjisTrail(p[at + 1])) ? 2 : 1;
    // With 78 of 79 columns used, a two-byte character stops here and the last column stays free.
    if (columns + step > width) break;
    columns += step;
    at += step;
  }
  return at;
}

void KeepLine(const char* line, int bytes) {
  if (bytes == 0) return;  // the blank lines between messages
  MessageLog& log = message_log;
  if (log.count == kLogArchive) {
    // The regions overlap, hence memmove; the oldest line goes and the last slot is free for the
    // new one.
    memmove(log.lines[0], log.lines[1], sizeof log.lines[0] * (kLogArchive - 1));
    --log.count;
    ++log.dropped;
  }
  int n = BytesWithin(line, bytes, kLogWidth);
  memcpy(log.lines[log.count], line, static_cast<size_t>(n));
  log.lines[log.count][n] = 0;
  ++log.count;
}

}  // namespace

void ClearMessageLog() { message_log = MessageLog{}; }

void AddToMessageLog(const char* text) {
  MessageLog& log = message_log;
  for (const char* p = text; *p != 0; ++p) {
    if (*p == '\n') {
      KeepLine(log.partial, log.partial_bytes);
      log.partial_bytes = 0;
    } else if (log.partial_bytes < kLogLineMax - 1) {
      log.partial[log.partial_bytes++] = *p;
    }
  }
  log.partial[log.partial_bytes] = 0;
  DrawMessageLog();
}

void EndMessageLogLine() {
  MessageLog& log = message_log;
  KeepLine(log.partial, log.partial_bytes);
  log.partial_bytes = 0;
  log.partial[0] = 0;
}

void DrawLogAreaRow(int row, const char* text) {
  int bytes = BytesWithin(text, static_cast<int>(strlen(text)), kLogWidth);
  char shown[kLogLineMax + kLogWidth];
  memcpy(shown, text, static_cast<size_t>(bytes));
  shown[bytes] = 0;
  PlaceCursor(0, row);
  WriteFormatted("%s%*s", shown, kLogWidth - SjisWidth(shown), "");
}

void DrawMessageLog() {
  const MessageLog& log = message_log;
  // The kept lines and the one begun, the last kLogRows of them.
  const int n = log.count + (log.partial_bytes > 0 ? 1 : 0);
  const int first = n > kLogRows ? n - kLogRows : 0;
  for (int r = 0; r < kLogRows; ++r) {
    const int k = first + r;
    const char* line = k < log.count ? log.lines[k] : (k < n ? log.partial : "");
    DrawLogAreaRow(kLogTop + r, line);
  }
}
