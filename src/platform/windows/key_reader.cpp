/*
 * Turns console key codes, taken one per call, into finished keys, holding a pair's first code in
 * the reader until the second arrives.
 */
#include "platform/windows/key_reader.h"

#include "common/sjis.h"
#include "platform/keys.h"

namespace {

bool IsPrefix(int code) { return code == 0 || code == 0xE0; }

}  // namespace

void KeyReaderInit(KeyReader* r, unsigned input_code_page) {
  r->first = -1;
  r->lead_bytes = input_code_page == 932 ? 1 : 0;
}

void KeyReaderReset(KeyReader* r) { r->first = -1; }

int KeyReaderTake(KeyReader* r, int code, int out[kKeyReaderOutMax]) {
  const int first = r->first;
  if (first >= 0) {  // the second code of a pair
    r->first = -1;
    if (IsPrefix(first) && IsDirection(code)) {
      out[0] = kKeyPrefix;
      out[1] = code;
      return 2;
    }
    // Both codes are used up, so a trail byte is not taken for a key of its own.
    return 0;
  }
  // The range check precedes the cast, which would turn 0x181 into lead 0x81.
  if (IsPrefix(code) || (r->lead_bytes && code >= 0 && code <= 0xFF &&
                         IsSjisLead(static_cast<unsigned char>(code)))) {
    r->first = code;
    return 0;
  }
  out[0] = code;
  return 1;
}
