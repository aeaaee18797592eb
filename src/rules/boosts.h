// Recovery of half the maximum hit points, and the two timed boosts that
// raise attack or defense by half of its value for seven steps in a row.
// The field's battle with choices uses them (flow/battle_choice.h): アイテム
// recovers, ぼうぎょ arms the defense boost and steps it once a round; the
// battle program calls none of them.
#pragma once

#include <cstdint>

// Each boost: -1 idle; 7 armed (the stat saved, not yet raised); 6 down to 0 raised.
extern int32_t attack_boost_timer;   // state of the attack boost, -1 at start
extern int32_t attack_boost_base;    // attack saved when the boost was armed, 0 to 65535
extern int32_t defense_boost_timer;  // state of the defense boost, -1 at start
extern int32_t defense_boost_base;   // defense saved when the boost was armed, 0 to 65535

// current_hp + hp_max / 2, never above hp_max.
void RecoverHalfHp();
// One step of a boost: arm (save the stat), raise (stat + saved / 2, at most
// 65535), five quiet steps, one more, then restore the saved value.
void TickAttackBoost();
void TickDefenseBoost();
