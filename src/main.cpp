#include "platform/host/HostMain.h"
#include "shell/Startup.h"

int main(int argc, char** argv) { return platform::HostMain(argc, argv, shell::ModuleMain); }
