#include "platform/HostOptions.h"

#include <string_view>

namespace platform {

std::string HostUsage() {
  return "Usage: dosutil [OPTIONS] [-- COMMAND-LINE]\n"
         "\n"
         "Options:\n"
         "  --help        show this text and exit\n"
         "  --version     show the version and exit\n"
         "  --no-mouse    run without the mouse\n"
         "  --keys        key and mouse check: shows each key in the PC's form and the\n"
         "                mouse position and buttons; Esc twice ends it\n"
         "\n"
         "The words after -- are the module's command line.\n";
}

std::string ParseHostOptions(int argc, const char* const* argv, HostOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      for (++i; i < argc; ++i) options.moduleWords.emplace_back(argv[i]);
      break;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--no-mouse") {
      options.noMouse = true;
    } else if (arg == "--keys") {
      options.keys = true;
    } else {
      return "unknown option '" + std::string(arg) + "' (try --help)";
    }
  }
  return {};
}

}  // namespace platform
