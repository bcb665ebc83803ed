#pragma once
// The host command line: dosutil [OPTIONS] [-- COMMAND-LINE]. Handled before the module
// sees anything; the words after "--" are the module's own command line.

#include <string>
#include <utility>
#include <vector>

namespace platform {

struct HostOptions {
  bool help = false;
  bool version = false;
  bool noMouse = false;
  bool noTitle = false;
  bool keys = false;
  // --colors=bold|bright: how bright foregrounds are sent (empty: as the terminal takes them).
  std::string colors;
  std::vector<std::string> drives;  // --drive L=DIR[,ro][,size=SIZE][,partition=N], in order
  std::vector<std::string> disks;   // --disk IMAGE, in order
  std::string config;               // --config FILE
  bool configGiven = false;
  std::string cwd;                  // --cwd L:\PATH
  // --program NAME=COMMAND: program-table entries, in the order given.
  std::vector<std::pair<std::string, std::string>> programs;
  // --interpreter-check LINE: a diagnostic that runs one command line between two screens.
  std::string interpreterCheck;
  // --setup [DIR]: the first-run set-up for one's own directory DIR (empty: the home).
  bool setup = false;
  std::string setupDir;
  std::vector<std::string> moduleWords;
};

// Fills options from argv; returns an error text for the user, empty when all is well.
std::string ParseHostOptions(int argc, const char* const* argv, HostOptions& options);
std::string HostUsage();

}  // namespace platform
