// The numbers of the battle: damage, experience, growth and the next-level
// threshold. None of them prints or keeps state; the three with randomness
// take one draw each, GrowStats six.
#pragma once

#include <cstdint>

#include "data/status.h"

// Damage jitter from a draw r at jitter level n: -4 to 6.
int DamageJitter(int r, int n);
// Experience jitter from a draw r at jitter level n: 0 to 10.
int ExperienceJitter(int r, int n);

uint16_t HeroAttackDamage(const HeroStatus& hero, const EnemyStatus& target,
                          const SkillInfo& skill);
uint16_t EnemyAttackDamage(const HeroStatus& hero, const EnemyStatus& attacker,
                           const SkillInfo& skill);
void AwardExperience(HeroStatus& hero, const EnemyStatus& enemy);
void GrowStats(HeroStatus& hero);
void ComputeNextExp(HeroStatus& hero);
// The level-up that a victory may bring: when exp exceeds next_exp (as
// unsigned 32-bit numbers), one level more (none at 65535, where growth then
// divides by 65535), the stats grown, exp cleared (what lay beyond next_exp
// is dropped) and the next threshold set; 1 then, else 0. One level at the
// most, however far exp is beyond the threshold.
int LevelUpIfDue(HeroStatus& hero);
