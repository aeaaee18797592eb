// The pauses of the animations (the wipes, the battle screen's slide-ins).
// Outside BeginAnimation and EndAnimation a pause is a plain sleep, as the
// battle program has it. Within them, an animation that has played in full
// once in this run can be cut short: a key pressed meanwhile is taken and
// the rest of its frames are drawn with no pause, so that its last frame
// stands at once.
#pragma once

enum Animation {
  kAnimationWipeIn,        // the wipe that covers the area
  kAnimationWipeOut,       // the wipe that clears it
  kAnimationBattleScreen,  // the command boxes, the labels, the label and the banner
  kAnimations,
};

struct AnimationState {
  int shown[kAnimations];  // 1 once the animation has played in full in this run
  int current;             // the animation playing, or -1
  int cut;                 // 1 when a key cut the playing one short
};
extern AnimationState animation_state;

void BeginAnimation(int animation);
// The animation ends; it counts as shown in full (cut short, it had been
// shown before).
void EndAnimation();
// Sleeps ms milliseconds, or not at all once a key has cut the animation.
void AnimationPause(int ms);
