#include "platform/HostMain.h"

int main(int argc, char** argv) { return platform::HostMain(argc, argv, nullptr); }
