// The battle program. Without arguments it plays the battle, reading its
// data files as flow/startup.h says; --help and --version answer and end
// (flow/arguments.h).
#include "flow/arguments.h"
#include "flow/battle.h"
#include "platform/console_backend.h"

int main(int argc, char** argv) {
  UseConsoleBackend(&PlatformConsoleBackend());
  const int answered = AnswerArguments(argc, argv, kBattleProgram);
  if (answered != kPlayTheGame) return answered;
  return RunBattleProgram();
}
