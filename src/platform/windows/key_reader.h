// The Windows console's key codes as the game takes them. The C library's
// key reader (_getch) gives a key that types no character as two codes, a
// prefix (0, or 224) and then the key's own code (72 up, 80 down, 75 left,
// 77 right; 81 Page Down, 73 Page Up, 59 F1, and so on), and a double-byte
// character of the code page (a kana typed with the IME on) as its lead
// byte and then its trail byte. Those second codes are bytes that letters
// have too (81 is Q, 72 H): read alone, they would move the hero or end
// the field. Fed the codes one at a time, the reader gives the game:
// - after a prefix, a direction: the prefix 224, then the direction, as the
//   POSIX back end gives an arrow key;
// - after a prefix, any other code: nothing, so that no key without a
//   character moves the hero or quits;
// - a lead byte and its trail byte: nothing, when the console's input code
//   page is 932 (on any other, such as 437, 850 or 1252, a byte from 0x81
//   up is a letter of its own, é say, and is given as itself);
// - every other code: itself (so H, K, M and P typed as letters still move
//   the hero, as the game was made to).
// 224 is a lead byte of the code page too; as the first code of a pair it
// is taken for the prefix, which the key reader gives far more often.
#pragma once

constexpr int kKeyReaderOutMax = 2;  // codes one fed code can give

struct KeyReader {
  int first;       // the first code of a pair whose second has not come yet, or -1
  int lead_bytes;  // 1: the input code page is 932, and a lead byte waits for its trail
};

// Prepares the reader for a console whose input code page is the one given
// (GetConsoleCP).
void KeyReaderInit(KeyReader* r, unsigned input_code_page);
// Forgets a pair begun; the code page stays.
void KeyReaderReset(KeyReader* r);
// Takes one code from the console's key reader; puts what the game reads of
// it in out, oldest first, and returns how many codes that is (0 to 2).
int KeyReaderTake(KeyReader* r, int code, int out[kKeyReaderOutMax]);
