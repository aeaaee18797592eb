// The field program. Without arguments it plays the adventure, reading its
// data files and the map as flow/startup.h says; --help and --version answer
// and end (flow/arguments.h).
#include "flow/arguments.h"
#include "flow/field.h"
#include "platform/console_backend.h"

int main(int argc, char** argv) {
  UseConsoleBackend(&PlatformConsoleBackend());
  const int answered = AnswerArguments(argc, argv, kFieldProgram);
  if (answered != kPlayTheGame) return answered;
  return RunFieldProgram();
}
