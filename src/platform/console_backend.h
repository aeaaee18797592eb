// The real console of the platform the program is built for: the POSIX
// terminal back end (platform/posix) or the Windows console's
// (platform/windows). The build links exactly one of them; each program's
// main asks for it once, before anything else (which may set the back end
// up), and installs it through UseConsoleBackend.
#pragma once

#include "platform/console.h"

const ConsoleBackend& PlatformConsoleBackend();
