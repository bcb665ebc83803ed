#pragma once
// dosutil --setup [DIR]: the drive map and the suite's home directory for one's own files.
//
// Writes the config file (DefaultConfigPath) with C: as DIR (default: the home directory),
// diskette drives A: (1.44M) and B: (1.2M) over folders under the data directory
// ($XDG_DATA_HOME/dosutil, else ~/.local/share/dosutil), and a drive of its own, Z:, for
// the suite's home directory Z:\ZOLT with its CONFIG.IFO, so that what the module writes
// for itself (the tree files) stays out of DIR. Nothing is written into DIR. A file that
// exists is replaced only when the user says so.

#include <cstdio>
#include <string>

namespace platform {

struct FirstRunPlaces {
  std::string cDirectory;  // the host directory C: stands for
  std::string configFile;  // the config file to write
  std::string dataDir;     // the folder for A:, B: and the home drive
};

// The places for DIR (empty: the home directory) in this environment.
FirstRunPlaces DefaultFirstRunPlaces(const std::string& dir);

// Runs the set-up; the summary of what was set up goes to out, questions and faults to talk,
// answers come from in. Answers the exit status: 0 done, 1 nothing done (a refusal, or an
// answer of no to replacing the config file), 2 a bad DIR or a file that could not be
// written (a line on talk says which).
int RunFirstRunSetup(const FirstRunPlaces& places, const std::string& startCommand, std::FILE* in,
                     std::FILE* out, std::FILE* talk);

}  // namespace platform
