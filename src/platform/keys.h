// The key codes the game reads, as the console's key reader delivers them:
// a direction key comes as a prefix code followed by one of the direction
// codes, which are also the capitals H, K, M and P; every other key is the
// byte it types.
#pragma once

constexpr int kKeyUp = 72;
constexpr int kKeyLeft = 75;
constexpr int kKeyRight = 77;
constexpr int kKeyDown = 80;

constexpr int kKeyPrefix = 224;  // before a direction (the console may also give 0)
constexpr int kKeyEscape = 27;

// The four direction codes (after the prefix, or as the capitals).
inline bool IsDirection(int code) {
  return code == kKeyUp || code == kKeyDown || code == kKeyLeft || code == kKeyRight;
}

// The keys that end a screen that waits on the player (the field, the size
// request): q, Q and Escape.
inline bool IsQuitKey(int code) { return code == 'q' || code == 'Q' || code == kKeyEscape; }
