/*
 * Turns the program's argument list into a HostOptions record and supplies the help text.
 * ParseHostOptions walks the words once from left to right, hands each program mapping to
 * ParseProgram and stops at the first error. Both parsers answer with an error text, where an
 * empty string means success. Options stored before an error stay in the record, so a caller has
 * to look at the result first.
 */
#include "platform/HostOptions.h"

#include <string_view>

#include "platform/CommandLineWords.h"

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
         "  --program NAME=COMMAND\n"
         "                run COMMAND (a host program and its arguments, split at blanks,\n"
         "                'quotes' and \"quotes\" kept together; no shell) for the name\n"
         "                NAME the module runs, e.g. --program POVILARN='less -R';\n"
         "                repeatable\n"
         "  --interpreter-check LINE\n"
         "                diagnostic: runs one command line through the command\n"
         "                interpreter between two screens; a key ends it\n"
         "\n"
         "The words after -- are the module's command line.\n";
}

namespace {

// NAME=COMMAND, with a name of letters and digits (no blanks, no path) and a command.
std::string ParseProgram(std::string_view text, HostOptions& options) {
  // The first equals sign divides the text, so the command may hold more of them: in
  // "POVILARN=less -R" it stands at index 8, leaving "less -R" as the command.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size()) {
    return "--program needs NAME=COMMAND, got '" + std::string(text) + "'";
  }
  const std::string_view name = text.substr(0, equals);
  for (const char c : name) {
    const bool fits = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.';
    if (!fits) return "--program: '" + std::string(name) + "' is not a program name";
  }
  const std::string_view command = text.substr(equals + 1);
  // The split serves only as a check here; the command is stored unsplit, quotes included.
  if (!SplitHostCommand(command)) {
    return "--program " + std::string(name) + ": the command has an open quote or no word";
  }
  // Mappings are appended in the order given, and a repeated name does not replace the earlier
  // one.
  options.programs.emplace_back(std::string(name), std::string(command));
  return {};
}

}  // namespace

std::string ParseHostOptions(int argc, const char* const* argv, HostOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Everything after this word belongs to the module, even words that look like options. The
    // inner loop uses up the rest of argv.
    if (arg == "--") {
      for (++i; i < argc; ++i) options.moduleWords.emplace_back(argv[i]);
      break;
    }
    // Parsing goes on after this flag, so a bad word further along still gives an error.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--no-mouse") {
      options.noMouse = true;
    } else if (arg == "--keys") {
      options.keys = true;
    } else if (arg == "--program" || arg.starts_with("--program=")) {
      std::string_view value;
      if (arg == "--program") {
        // The next word is taken whatever it is, even one that starts with dashes.
        if (++i >= argc) return "--program needs NAME=COMMAND";
        value = argv[i];
      } else {
        value = arg.substr(std::string_view("--program=").size());
      }
      if (std::string error = ParseProgram(value, options); !error.empty()) return error;
    } else if (arg == "--interpreter-check") {
      if (++i >= argc) return "--interpreter-check needs a command line";
      options.interpreterCheck = argv[i];
      if (options.interpreterCheck.empty()) return "--interpreter-check needs a command line";
    } else {
      return "unknown option '" + std::string(arg) + "' (try --help)";
    }
  }
  return {};
}

}  // namespace platform
