/*
 * Turns the command line into a HostOptions and holds the help text. ParseHostOptions goes through
 * the arguments once, left to right, and only records what it finds; HostMain acts on it
 * afterwards. Options with one value keep the last one given, while drives, disks and programs are
 * appended in order. The first bad argument ends the parsing with a text for the user, and fields
 * filled before it stay filled.
 */
#include "platform/host/HostOptions.h"

#include <string_view>

#include "platform/interp/ProgramTable.h"

namespace platform {

// DOSUTIL_LAUNCH_TAG has to be a string literal macro, since it is joined to its neighbours at
// compile time. The text is kept by hand: an option added to ParseHostOptions needs its lines here
// too.
std::string HostUsage() {
  return "Usage: dosutil [OPTIONS] [-- COMMAND-LINE]\n"
         "\n"
         "Options:\n"
         "  --help        show this text and exit\n"
         "  --version     show the version and exit\n"
         "  --no-mouse    run without the mouse\n"
         "  --no-title    leave the window title alone\n"
         "  --colors=bold|bright\n"
         "                bright colours as bold ones (SGR 1) or as bright ones (SGR\n"
         "                90-97); by default bright, but bold on the Linux console and\n"
         "                the DEC terminals (vt100, vt220)\n"
         "  --keys        key and mouse check: shows each key in the PC's form and the\n"
         "                mouse position and buttons; Esc twice ends it\n"
         "  --drive L=DIR[,ro][,size=SIZE]\n"
         "                drive letter L is the host directory DIR (repeatable); ro makes\n"
         "                it write-protected; SIZE (160K 180K 320K 360K 720K 1.2M 1.44M\n"
         "                2.88M) gives it a diskette's capacity. DIR may be a diskette\n"
         "                image file instead, and a diskette drive may hold several\n"
         "                media, A=one.img|two.img|- (- an empty slot); Ctrl-F4 or\n"
         "                Ctrl-\\ puts the next one in. A hard-disk image (with a\n"
         "                partition table) is its first primary FAT partition, or\n"
         "                ,partition=N (1-4 primary, 5... logical)\n"
         "  --disk IMAGE[,ro]\n"
         "                every FAT partition of a hard-disk image gets a drive letter\n"
         "                from C: on, as DOS gave them (repeatable; --drive wins); ro\n"
         "                makes them write-protected, the image opened read-only\n"
         "  --config FILE the drive and program map (default\n"
         "                $XDG_CONFIG_HOME/dosutil/dosutil.conf or\n"
         "                ~/.config/dosutil/dosutil.conf, when it exists)\n"
         "  --cwd L:\\PATH the start directory (default: the host's current directory\n"
         "                when it lies inside a drive, else the root of C:)\n"
         "  --program NAME=COMMAND\n"
         "                run COMMAND (a host program and its arguments, split at blanks,\n"
         "                'quotes' and \"quotes\" kept together; no shell) for the name\n"
         "                NAME the module runs, e.g. --program POVILARN='less -R';\n"
         "                repeatable\n"
         "  --setup [DIR] first-run set-up: writes the config file with C: as DIR\n"
         "                (default: your home directory), diskette drives A: and B:\n"
         "                and the suite's home directory Z:\\ZOLT under\n"
         "                $XDG_DATA_HOME/dosutil; asks before replacing a file\n"
         "  --interpreter-check LINE\n"
         "                diagnostic: runs one command line through the command\n"
         "                interpreter between two screens; a key ends it\n"
         "\n"
         "Drives also come from DOSUTIL_DRIVES (mappings separated by ;). Options win\n"
         "over the environment, which wins over the config file. With no drive\n"
         "configured at all, C: is your home directory.\n"
         "\n"
         "The words after -- are the module's command line. The suite's menu program\n"
         "starts the module with its launch tag, " DOSUTIL_LAUNCH_TAG ", as its command line; with anything\n"
         "else the module only prints a message and ends with exit status 1. To start it\n"
         "yourself:\n"
         "\n"
         "  dosutil --setup        (once: your home directory as C:, diskettes A: and B:)\n"
         "  dosutil -- " DOSUTIL_LAUNCH_TAG "\n"
         "\n"
         "or on directories of your choice (the start directory, here C:\\ZOLT, holds the\n"
         "suite's CONFIG.IFO):\n"
         "\n"
         "  mkdir -p ~/dos/ZOLT\n"
         "  printf '\"C:\",\"ZOLT\",\"COLOR\",\"0\"\\r\\n' >~/dos/ZOLT/CONFIG.IFO\n"
         "  dosutil --drive C=$HOME/dos --cwd 'C:\\ZOLT' -- " DOSUTIL_LAUNCH_TAG "\n";
}

namespace {

// NAME=COMMAND, with a name of letters and digits (no blanks, no path) and a command.
std::string ParseProgram(std::string_view text, HostOptions& options) {
  // The split is at the first '=', so the command may hold more of them: "A=env X=1" gives the
  // name A and the command "env X=1".
  const std::size_t equals = text.find('=');
  // Refuses a text with no '=', with nothing before it, or with nothing after it.
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size()) {
    return "--program needs NAME=COMMAND, got '" + std::string(text) + "'";
  }
  const std::string_view name = text.substr(0, equals);
  const std::string_view command = text.substr(equals + 1);
  // The same check that HostMain applies to the config file's program lines, so both sources
  // accept the same names and commands.
  if (std::string error = ProgramSettingError(name, command); !error.empty()) return "--program: " + error;
  // A repeated name is not merged here; HostMain passes the entries to SetProgram in this order,
  // after those of the config file.
  options.programs.emplace_back(std::string(name), std::string(command));
  return {};
}

// "--name VALUE" or "--name=VALUE"; true when arg is that option (value empty when missing).
bool TakeValue(std::string_view arg, std::string_view name, int argc, const char* const* argv, int& i,
               std::string& value) {
  if (arg == name) {
    // Moves the caller's index past the value, so the loop does not read it as an option. The next
    // argument is taken whatever it looks like: "--config --keys" names a file called --keys. At
    // the end of argv the index stays and the value is empty.
    value = i + 1 < argc ? argv[++i] : "";
    return true;
  }
  // The '=' must follow the name directly, so "--drives=x" is not taken for --drive. For
  // "--disk=a.img" the name has 6 characters, position 6 holds the '=' and the value starts at 7.
  // The size test comes first to keep that position inside the text.
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  // Neither the index nor the value has been touched, so the caller can go on to try the next
  // name.
  return false;
}

}  // namespace

std::string ParseHostOptions(int argc, const char* const* argv, HostOptions& options) {
  // Starts at 1 because argv[0] is the program's own name.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      // Everything after the first "--" belongs to the module, even words that look like options:
      // "-- --help" hands --help to it, and a second "--" is a word like the others.
      for (++i; i < argc; ++i) options.moduleWords.emplace_back(argv[i]);
      break;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--no-mouse") {
      options.noMouse = true;
    } else if (arg == "--no-title") {
      options.noTitle = true;
    } else if (arg == "--keys") {
      options.keys = true;
    } else if (std::string value; TakeValue(arg, "--drive", argc, argv, i, value)) {
      // value is declared in the condition above and stays in scope for the branches below, which
      // reuse it; it is new for each argument, so moving from it is fine. It is empty for
      // "--drive=" as well as for a --drive at the end of the line. The mapping itself is not
      // parsed here.
      if (value.empty()) return "--drive needs L=DIR[,ro][,size=SIZE]";
      options.drives.push_back(std::move(value));
    } else if (TakeValue(arg, "--colors", argc, argv, i, value)) {
      // An empty value fails here too, so a colors field left empty means that the option was not
      // given.
      if (value != "bold" && value != "bright") return "--colors needs bold or bright, got '" + value + "'";
      options.colors = std::move(value);
    } else if (TakeValue(arg, "--disk", argc, argv, i, value)) {
      if (value.empty()) return "--disk needs a disk image";
      options.disks.push_back(std::move(value));
    } else if (TakeValue(arg, "--config", argc, argv, i, value)) {
      if (value.empty()) return "--config needs a file";
      options.config = std::move(value);
      // Set only together with a path that is not empty, and passed on to SetUpDrives beside it.
      options.configGiven = true;
    } else if (TakeValue(arg, "--cwd", argc, argv, i, value)) {
      if (value.empty()) return "--cwd needs L:\\PATH";
      options.cwd = std::move(value);
    } else if (TakeValue(arg, "--program", argc, argv, i, value)) {
      if (std::string error = ParseProgram(value, options); !error.empty()) return error;
    } else if (arg == "--setup") {
      options.setup = true;
      // DIR is optional, so the bare form cannot go through TakeValue, which would take any next
      // word. A word starting with "--" is left for the loop: in "--setup -- X" the separator
      // still does its work and setupDir stays empty.
      if (i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--") options.setupDir = argv[++i];
    } else if (TakeValue(arg, "--setup", argc, argv, i, value)) {
      // Only "--setup=DIR" gets this far, since the branch above catches the bare form. "--setup="
      // leaves DIR empty, which stands for the home directory.
      options.setup = true;
      options.setupDir = std::move(value);
    } else if (TakeValue(arg, "--interpreter-check", argc, argv, i, value)) {
      if (value.empty()) return "--interpreter-check needs a command line";
      options.interpreterCheck = std::move(value);
    } else {
      // Plain words end up here as well, since the module's words are accepted only after "--".
      return "unknown option '" + std::string(arg) + "' (try --help)";
    }
  }
  return {};
}

}  // namespace platform
