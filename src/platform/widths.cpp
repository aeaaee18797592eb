/*
 * Looks up a double-byte character's width in a packed bit table.
 */
#include "platform/widths.h"

#include "common/sjis.h"

namespace {
const unsigned char kWideBits[] = {
#include "platform/sjis_widths.inc"
};
}  // namespace

int SjisPairIsWide(unsigned char lead, unsigned char trail) {
  if (!IsSjisLead(lead) || !IsSjisTrail(trail)) return 0;
  int lead_index = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
  // Each lead owns 189 slots, trails 0x40 to 0xFC: 0xE0 0x40 gives 31 * 189 = 5859, byte 732, bit
  // 3.
  int bit = lead_index * 189 + (trail - 0x40);
  return (kWideBits[bit / 8] >> (bit % 8)) & 1;
}
