/*
 * Heals the hero and steps two timed boosts through one shared state machine, whose timer and
 * saved stat stay in globals between calls.
 */
#include "rules/boosts.h"

#include "common/wrap.h"
#include "data/status.h"

int32_t attack_boost_timer = -1;
int32_t attack_boost_base = 0;
int32_t defense_boost_timer = -1;
int32_t defense_boost_base = 0;

namespace {

// From idle, nine calls make a cycle: arm, raise, six countdowns, restore. A stat of 101 becomes
// 151 on the second call; the ninth writes 101 back over any change made meanwhile.
void Tick(uint16_t& stat, int32_t& timer, int32_t& base) {
  if (timer == -1) {
    base = stat;
    timer = 7;
  } else if (timer == 7) {
    int32_t raised = stat + base / 2;
    stat = static_cast<uint16_t>(raised > 65535 ? 65535 : raised);  // stops at the top
    timer = 6;
  } else if (timer == 0) {
    stat = static_cast<uint16_t>(base);
    timer = -1;
  } else if (timer >= 1 && timer <= 6) {
    --timer;
  }
}

}  // namespace

void RecoverHalfHp() {
  int32_t h = hero.hp_max;
  int64_t recovered = static_cast<int64_t>(current_hp) + h / 2;
  current_hp = recovered > h ? h : ToSigned32(static_cast<uint32_t>(recovered & 0xFFFFFFFF));
}

void TickAttackBoost() { Tick(hero.attack, attack_boost_timer, attack_boost_base); }

void TickDefenseBoost() { Tick(hero.defense, defense_boost_timer, defense_boost_base); }
