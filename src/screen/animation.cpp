/*
 * Times animation frames, and lets a key skip the remaining pauses of an animation already shown
 * in full.
 */
#include "screen/animation.h"

#include "platform/console.h"

AnimationState animation_state = {{0, 0, 0}, -1, 0};

void BeginAnimation(int animation) {
  animation_state.current = animation >= 0 && animation < kAnimations ? animation : -1;
  animation_state.cut = 0;
}

void EndAnimation() {
  if (animation_state.current >= 0) animation_state.shown[animation_state.current] = 1;
  animation_state.current = -1;
  animation_state.cut = 0;
}

void AnimationPause(int ms) {
  AnimationState& a = animation_state;
  if (a.current >= 0 && a.shown[a.current]) {
    // Tested before the keyboard, so once cut, later pauses return at once and further keys stay
    // unread here.
    if (a.cut) return;
    if (ConsoleKeyWaiting()) {
      ConsoleReadKey();  // the key that cuts it short does nothing else
      a.cut = 1;
      return;
    }
  }
  ConsoleSleep(ms);
}
