// Damage: (attack * power_mul + power_add) / the defender's defense, plus the
// experience term, plus a jitter of -4 to 6, truncated. The hero's blow uses
// the hero's exp over the enemy's defense * stat5 and the jitter level of the
// hero's level; the enemy's blow uses two thirds of the hero's exp over the
// hero's own defense * stat5 and two thirds of the hero's level. A total that
// is below zero, not finite (a zero divisor) or 2^31 or more does no damage;
// otherwise the damage is the total's low 16 bits.
//
// Experience: twice (s + s / 6 + jitter), where s is the beaten enemy's hp
// (already below zero) plus its five other stats, kept to 16 bits; a total
// below zero gives nothing.
//
// Growth: d = exp / level (16 bits); hp_max grows by 5d / 100 and the other
// five stats by 2d / 100, each plus a draw of -2 to 2 and never by less than
// 0, and never past the stat's range.
//
// Next threshold: the six stats' sum times level (16 bits), brought to the
// nearest ten from 10 to 99, to the nearest hundred from 100 on.
#include "rules/formulas.h"

#include "common/wrap.h"
#include "rules/random.h"

namespace {

double JitterFraction(int r, int n) {
  int m = r % (2 * n + 101);
  return static_cast<double>(m) / static_cast<double>(2 * n + 100) * 10.0;
}

uint16_t DamageFromTotal(double total) {
  if (!(total > -1.0 && total < 2147483648.0)) return 0;  // NaN fails both tests
  int32_t whole = static_cast<int32_t>(total);
  return static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu);
}

int32_t Base(uint16_t attack, const SkillInfo& skill) {
  return Add32(Mul32(attack, skill.power_mul), skill.power_add);
}

uint16_t Damage(int jitter, int32_t base, uint16_t defense, uint16_t stat5, uint32_t exp_term) {
  int32_t divisor = Mul32(defense, stat5);
  if (defense == 0 || divisor == 0) return 0;  // the quotient would not be finite
  double strength = static_cast<double>(base) / static_cast<double>(defense);
  double experience = static_cast<double>(exp_term) / static_cast<double>(divisor);
  return DamageFromTotal((strength + experience) + jitter);
}

uint16_t AddWithin(uint16_t stat, int increment, int max) {
  int grown = stat + increment;
  return static_cast<uint16_t>(grown > max ? max : grown);
}

}  // namespace

int DamageJitter(int r, int n) { return static_cast<int>(JitterFraction(r, n) - 4.0); }

int ExperienceJitter(int r, int n) { return static_cast<int>(JitterFraction(r, n)); }

uint16_t HeroAttackDamage(const HeroStatus& h, const EnemyStatus& target, const SkillInfo& skill) {
  int jitter = DamageJitter(DrawRandom(), h.level);
  return Damage(jitter, Base(h.attack, skill), target.defense, target.stat5, h.exp);
}

uint16_t EnemyAttackDamage(const HeroStatus& h, const EnemyStatus& attacker,
                           const SkillInfo& skill) {
  int jitter = DamageJitter(DrawRandom(), (2 * h.level) / 3);
  uint32_t e = (2u * h.exp) / 3u;  // the doubling wraps modulo 2^32
  return Damage(jitter, Base(attacker.attack, skill), h.defense, h.stat5, e);
}

void AwardExperience(HeroStatus& h, const EnemyStatus& enemy) {
  int g = ExperienceJitter(DrawRandom(), h.level);
  int32_t s = enemy.hp + enemy.attack + enemy.defense + enemy.stat4 + enemy.stat5 + enemy.speed;
  int32_t t = s + s / 6 + g;
  uint32_t gain = 0;
  if (t >= 0) gain = (2u * (static_cast<uint32_t>(t) & 0xFFFFu)) & 0xFFFFu;
  h.exp += gain;
}

void GrowStats(HeroStatus& h) {
  // With level 0 nothing grows (there is nothing to divide by), but the six
  // draws are still taken, so that the numbers after it stay the same.
  uint32_t d = h.level == 0 ? 0 : (h.exp / h.level) & 0xFFFFu;
  uint16_t* stats[5] = {&h.attack, &h.defense, &h.stat4, &h.stat5, &h.speed};
  for (int i = 0; i < 6; ++i) {
    int k = DrawRandom() % 5 - 2;
    int q = static_cast<int>((i == 0 ? 5 * d : 2 * d) / 100);
    int increment = q + k;
    if (increment < 0 || h.level == 0) increment = 0;
    if (i == 0) {
      int grown = h.hp_max + increment;
      h.hp_max = static_cast<int16_t>(grown > 32767 ? 32767 : grown);
    } else {
      *stats[i - 1] = AddWithin(*stats[i - 1], increment, 65535);
    }
  }
}

void ComputeNextExp(HeroStatus& h) {
  int32_t sum = h.hp_max + h.attack + h.defense + h.stat4 + h.stat5 + h.speed;
  uint32_t a = (static_cast<uint32_t>(sum) * h.level) & 0xFFFFu;
  if (a >= 10 && a <= 99) {
    uint32_t u = a % 10;
    a = u >= 5 ? a + (10 - u) : a - u;
  }
  if (a >= 100) {
    uint32_t u = a % 100;
    a = u >= 50 ? a + (100 - u) : a - u;
  }
  h.next_exp = a;
}

int LevelUpIfDue(HeroStatus& h) {
  if (h.exp <= h.next_exp) return 0;
  if (h.level < 65535) ++h.level;
  GrowStats(h);
  h.exp = 0;
  ComputeNextExp(h);
  return 1;
}
