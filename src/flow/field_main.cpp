// The field program. It takes no arguments and reads its data files and the
// map by bare name in the working directory.
#include "flow/field.h"
#include "platform/console_backend.h"

int main() {
  UseConsoleBackend(&PlatformConsoleBackend());
  return RunFieldProgram();
}
