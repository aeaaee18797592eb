// The adventure: the six pieces come one at a time, in the order of their
// files, from the first one not beaten yet (the progress file says which).
// Each stands at its own place and pursues the hero; when it reaches the
// hero the battle with choices follows. A victory is saved and the field
// comes back with the next piece, the hero where the fight took place; a
// flight brings the field back with the same piece, whole again, the hero
// with the hit points it got away with; after a defeat the
// player may try again at once, at the piece that won or from the Pawn, or
// stop. After the King, the adventure's figures.
#include "flow/field.h"

#include <cstdio>
#include <cstring>

#include "data/status.h"
#include "field/map.h"
#include "field/movement.h"
#include "field/round.h"
#include "flow/adventure.h"
#include "flow/battle.h"
#include "flow/battle_choice.h"
#include "flow/size_request.h"
#include "flow/startup.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/animation.h"
#include "screen/message_log.h"
#include "screen/wipes.h"
#include "screen/writer.h"

const char* const kFieldMapFile = "field_map.txt";

namespace {

// The two wipes over the field's area; each can be cut short by a key once
// it has played in full in this run.
void PlayWipes(WipeRowFn covered) {
  BeginAnimation(kAnimationWipeIn);
  WipeIn(kFieldRows, kFieldColumns, covered);
  EndAnimation();
  BeginAnimation(kAnimationWipeOut);
  WipeOut(kFieldRows, kFieldColumns);
  EndAnimation();
}

// After a stop or a resize: the whole picture again, once the screen is
// large enough for it.
int RepaintField() {
  if (WaitForScreenSize(kFieldNeedColumns, kFieldNeedRows) == kScreenSizeQuit) return kPursuitEnded;
  ConsoleBeginScreen();
  DrawFieldPicture();
  return 0;
}

// The keys ended while what was typed as the field came in was dropped.
bool keys_ended_while_dropped = false;

// The field comes in: the wipes over a clear screen, then the whole picture;
// what was typed until it stands is dropped. 0 when q ended the size request.
int ShowField() {
  field_hint.items = adventure.items;
  field_hint.skills = 0;
  for (int k = 0; k < kSkillKinds; ++k)
    if (SkillLearned(k, hero.level)) field_hint.skills |= 1u << k;
  if (WaitForScreenSize(kFieldNeedColumns, kFieldNeedRows) == kScreenSizeQuit) return 0;
  ConsoleBeginScreen();
  PlayWipes(nullptr);
  DrawFieldPicture();
  keys_ended_while_dropped = false;
  while (ConsoleKeyWaiting()) {
    // The Escape that stands for the end of the keys (Ctrl-D) goes with
    // them, but the end stays: nothing will come again, and the field ends
    // at once, as with q, instead of going on with no key to end it.
    const int code = ConsoleReadKey();
    keys_ended_while_dropped = IsQuitKey(code) && ConsoleKeysEnded();
  }
  return 1;
}

// Keys that wait between two rounds: directions move the hero; true when q
// or Escape ends the field.
bool QuitBetweenRounds() {
  while (ConsoleKeyWaiting()) {
    int code = ConsoleReadKey();
    if (IsQuitKey(code)) return true;
    MoveHero(code);
  }
  return false;
}

// The field until the pursuer meets the hero (kRoundMet), the player quits
// (kPursuitQuitKey) or the pursuit ended (kPursuitEnded).
int PlayField() {
  if (PursuerMeetsHero()) return kRoundMet;
  if (keys_ended_while_dropped) return kPursuitQuitKey;
  for (;;) {
    if (QuitBetweenRounds()) return kPursuitQuitKey;
    int round = FieldRound(RepaintField);
    if (round & (kRoundMet | kPursuitEnded)) return round;
    if (round & kPursuitQuitKey) return kPursuitQuitKey;
  }
}

// The hero's record saved with the place this run started from, so that the
// next run starts there too; the hero stays where it stands in this run.
int SaveHero(uint16_t start_x, uint16_t start_y, SaveResult* result) {
  const uint16_t x = hero.map_x;
  const uint16_t y = hero.map_y;
  hero.map_x = start_x;
  hero.map_y = start_y;
  int saved = SaveHeroStatus(result);
  hero.map_x = x;
  hero.map_y = y;
  return saved;
}

// The closing prompt on the help line under the log, answered by Enter
// pressed once it stands. 0 when the keys ended instead (Ctrl-D on a
// terminal: the field ends as q ends it, no later battle plays itself with
// nobody at the keys) or q ended a size request meanwhile.
int ClosingPromptInLog() {
  ShowBattlePrompt("処理を続けるにはENTER");
  const int code = WaitForEnterKey();
  return code != kQuitCode && code != -1;
}

// 1 while the progress of what was played is not saved: the field then
// ends with kSaveFailedStatus, as when a victory could not be saved.
int progress_unsaved = 0;

// The progress saved, and the hero with it when the progress had to go to
// the player's own folder first (the next start reads both there, the
// progress beside the hero; a hero left behind would find none). What the
// player reads of it, into said (nothing when all went where it was read);
// 1 when saved.
int SaveProgressWithHero(uint16_t start_x, uint16_t start_y, char* said, int capacity) {
  SaveResult saved;
  int done = SaveProgress(&saved);
  HowProgressSaved(saved, said, capacity);
  if (done && hero_file.place == kPlayerFolder && !hero_file.found) {
    SaveResult hero_saved;
    if (!SaveHero(start_x, start_y, &hero_saved)) {
      // The progress there would be read with no hero beside it: it goes.
      remove(progress_file.path);
      progress_file.found = 0;
      HowSaved(hero_saved, said, capacity);
      done = 0;
    }
  }
  progress_unsaved = !done;
  return done;
}

// The progress saved in a battle; what the player should read of it in the
// log. The adventure goes on (the hero's own file is what a victory must
// not lose).
void SaveProgressOrSay(uint16_t start_x, uint16_t start_y) {
  char said[kDataPathMax + 256];
  SaveProgressWithHero(start_x, start_y, said, sizeof said);
  if (said[0] != 0) SayInBattle("%s", said);
}

// The progress saved as q ends the field on the map: what the player should
// read of it on the row under the map (where the note of the hero's start
// stood), over the whole row; the way out leaves the cursor below it.
void SaveProgressOnMap(uint16_t start_x, uint16_t start_y) {
  char said[kDataPathMax + 256];
  SaveProgressWithHero(start_x, start_y, said, sizeof said);
  const size_t length = strcspn(said, "\n");
  if (length == 0) return;
  PlaceCursor(0, kStartNoteRow);
  WriteFormatted("%-*.*s", kFieldNeedColumns - 1, static_cast<int>(length), said);
}

enum TryEnd {
  kTryOver,        // the program ends: q, the King beaten, the input at its end
  kTryLost,        // a defeat: the player may try again
  kTrySaveFailed,  // a victory that could not be saved
};

// The adventure's figures, on a screen of their own, after the King.
void ShowEnding() {
  const AdventureRecord& a = adventure;
  ConsoleBeginScreen();
  const int64_t seconds = a.seconds_played;
  const int column = 16;
  int row = 3;
  PlaceCursor(column, row++);
  WriteFormatted("六つの駒をすべて倒しました。おめでとう！");
  ++row;
  PlaceCursor(column, row++);
  WriteFormatted("起動した回数      %d 回（負けてすぐやり直した %d 回）", a.launches, a.retries);
  PlaceCursor(column, row++);
  WriteFormatted("勝ったバトル      %d", a.battles_won);
  PlaceCursor(column, row++);
  WriteFormatted("負けたバトル      %d", a.battles_lost);
  PlaceCursor(column, row++);
  WriteFormatted("逃げたバトル      %d", a.battles_fled);
  PlaceCursor(column, row++);
  WriteFormatted("遊んだ時間        %lld 分 %02lld 秒", static_cast<long long>(seconds / 60),
                 static_cast<long long>(seconds % 60));
  PlaceCursor(column, row++);
  WriteFormatted("主人公のレベル    %u", static_cast<unsigned>(hero.level));
  row += 2;
  PlaceCursor(column, row++);
  WriteFormatted("処理を続けるにはENTER");
}

// One try: the pieces from the first not beaten, until a defeat, the King,
// or the player's q.
int PlayTry(uint16_t start_x, uint16_t start_y) {
  while (adventure.next_piece < kEnemyKinds) {
    const int piece = adventure.next_piece;
    current_piece = static_cast<EnemyKind>(piece);
    if (!ShowField()) return kTryOver;
    int outcome = PlayField();
    if (outcome & kPursuitEnded) return kTryOver;
    if (!(outcome & kRoundMet)) {
      SaveProgressOnMap(start_x, start_y);
      PlaceCursor(0, kFieldRows + 1);
      return kTryOver;  // q or Escape: the victories before are kept
    }

    PlayWipes(EraseFieldHint);
    BeginAnimation(kAnimationBattleScreen);
    DrawBattleScreen();
    EndAnimation();
    const int items_before = adventure.items;
    const int fought = FightWithChoices();
    if (fought == kChoiceQuit) return kTryOver;
    if (fought == kChoiceLost) {
      // A new try starts as the last victory left things: the hero as saved,
      // the stock as it was when this battle began.
      ++adventure.battles_lost;
      adventure.items = items_before;
      SaveProgressOrSay(start_x, start_y);
      return kTryLost;
    }
    if (fought == kChoiceFled) {
      // The price: the piece's parting blow, the piece whole again at its
      // own place, the items used on it gone; the hero keeps the hit points
      // the blow left it, and meets the piece again with them.
      ++adventure.battles_fled;
      LoadEnemyStatus(enemies[piece], kEnemyFiles[piece]);
      SaveProgressOrSay(start_x, start_y);
      if (!ClosingPromptInLog()) return kTryOver;
      continue;
    }
    ++adventure.battles_won;
    SaveResult saved;
    SaveHero(start_x, start_y, &saved);
    char said[kDataPathMax + 256];
    const int goes_on = HowSaved(saved, said, sizeof said);
    if (said[0] != 0) SayInBattle("%s", said);
    if (!goes_on) {
      ClosingPromptInLog();
      return kTrySaveFailed;
    }
    adventure.next_piece = piece + 1;
    for (int k = 0; k < kSkillKinds; ++k)
      if (SkillLearned(k, hero.level) && !SkillLearned(k, choice_battle.level_before))
        SayInBattle("わざ「%s」を覚えました。\n", skills[k].name);
    if (adventure.items < kItemsAtMost) {
      ++adventure.items;
      SayInBattle("やくそうを一つ手に入れました（あと %d）。\n", adventure.items);
    }
    SaveProgressOrSay(start_x, start_y);
    if (piece == kKing) SayInBattle("六つの駒をすべて倒しました。\n");
    if (!ClosingPromptInLog()) return kTryOver;
    if (piece == kKing) {
      ShowEnding();
      WaitForEnterKey();
    }
  }
  return kTryOver;
}

// After a defeat: Enter tries again at the piece that won, b from the Pawn;
// q, Escape or the end of the input stops. 1 for a new try.
int AskRetry() {
  ShowBattlePrompt("Enter : もう一度  b : ポーンからやり直す  q : やめる");
  while (ConsoleKeyWaiting()) ConsoleReadKey();
  for (;;) {
    int code = WaitForBattleKey();
    if (code == -1 || code == kQuitCode || IsQuitKey(code)) return 0;
    if (IsEnterKey(code)) return 1;
    if (code == 'b' || code == 'B') {
      adventure.next_piece = kPawn;
      return 1;
    }
  }
}

int PlayAdventure() {
  animation_state = AnimationState{{0, 0, 0}, -1, 0};  // nothing seen yet in this launch
  progress_unsaved = 0;
  LoadGameData();
  LoadFieldMap(kFieldMapFile);
  StartHeroOnField();  // where the file's place will not do, the map's start cell
  LoadProgress();
  if (adventure.next_piece >= kEnemyKinds) StartAdventure();  // after the King: a new adventure
  ++adventure.launches;
  adventure_clock_start = ConsoleNowSeconds();
  const uint16_t start_x = hero.map_x;
  const uint16_t start_y = hero.map_y;
  for (;;) {
    const int end = PlayTry(start_x, start_y);
    if (end == kTrySaveFailed) return kSaveFailedStatus;
    if (end != kTryLost || !AskRetry()) {
      if (end == kTryLost) SaveProgressOrSay(start_x, start_y);
      return progress_unsaved ? kSaveFailedStatus : 0;
    }
    // A new try: the hero as the last victory saved it, the pieces as their
    // files say, the hit points whole.
    ++adventure.retries;
    DataFileFailure failure;
    if (!LoadHeroStatus(&failure) || !LoadAllEnemies(&failure)) StartupFailure(failure);
    current_hp = hero.hp_max;
    SaveProgressOrSay(start_x, start_y);
  }
}

}  // namespace

int RunFieldProgram() {
  const int interactive = ConsoleInteractive();
  if (interactive != 1) {  // the map is drawn by moving the cursor
    fputs(interactive == kConsoleNoCursor
              ? "field: the terminal cannot move its cursor (TERM=dumb)\n"
              : "field: standard input and output must be a terminal\n",
          stderr);
    return kNoTerminalStatus;
  }
  // The keyboard is the field's from the first frame to the last: nothing
  // typed is echoed into the picture, the battles read their keys too.
  ConsoleKeyMode(1);
  const int status = PlayAdventure();
  ConsoleKeyMode(0);
  return status;
}
