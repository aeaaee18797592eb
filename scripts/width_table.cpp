// Writes the width table of the code page's double-byte characters: for each
// lead byte (0x81-0x9F, 0xE0-0xFC) and trail byte (0x40-0xFC), one bit that is
// set when the character, converted to Unicode as the terminal encoder
// converts it, is two cells wide in the C.UTF-8 locale (East Asian Width W
// or F). Run by scripts/width_table.sh; its output is checked in.
#include <iconv.h>
#include <locale.h>
#include <wchar.h>

#include <cstdio>
#include <cstring>

int main() {
  if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    fprintf(stderr, "no C.UTF-8 locale\n");
    return 1;
  }
  iconv_t cd = iconv_open("WCHAR_T", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 1;
  unsigned char bits[60 * 189 / 8 + 1] = {};
  int lead_index = 0, wide = 0, narrow = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      wchar_t out[4];
      char* src = in;
      char* dst = reinterpret_cast<char*>(out);
      size_t src_left = 2, dst_left = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      bool converted = iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1) &&
                       src_left == 0 && dst_left == sizeof out - sizeof(wchar_t);
      int bit = lead_index * 189 + (trail - 0x40);
      if (converted && wcwidth(out[0]) == 2) {
        bits[bit / 8] = static_cast<unsigned char>(bits[bit / 8] | (1u << (bit % 8)));
        ++wide;
      } else if (converted) {
        ++narrow;
      }
    }
    ++lead_index;
  }
  printf("// Made by scripts/width_table.sh: %d characters two cells wide, %d of another width.\n",
         wide, narrow);
  printf(
      "// Bit (lead index * 189 + trail - 0x40); lead index 0-30 for 0x81-0x9F, 31-59 for "
      "0xE0-0xFC.\n");
  for (size_t i = 0; i < sizeof bits; ++i)
    printf("0x%02X,%s", bits[i], i % 12 == 11 || i + 1 == sizeof bits ? "\n" : " ");
  iconv_close(cd);
  return 0;
}
