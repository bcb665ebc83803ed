#include "platform/host/HostMain.h"
#include "platform/terminal/TerminalSignals.h"
#include "shell/Startup.h"

// Ctrl-C and Ctrl-\ are the module's keys: held from the very start (see TerminalSignals.h).
[[gnu::section(".preinit_array"), gnu::used]] static void (*const holdKeyboardSignals)(int, char**, char**) =
    platform::terminal::HoldKeyboardSignalsAtLoad;

int main(int argc, char** argv) { return platform::HostMain(argc, argv, shell::ModuleMain); }
