// The battle program. It takes no arguments and reads only its data files,
// by bare name in the working directory.
#include "flow/battle.h"
#include "platform/console_backend.h"

int main() {
  UseConsoleBackend(&PlatformConsoleBackend());
  return RunBattleProgram();
}
