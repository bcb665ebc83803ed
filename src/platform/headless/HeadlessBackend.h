#pragma once
// The headless back end: the same video memory, input from a script, screen snapshots to
// files. Chosen by DOSUTIL_HEADLESS (the script's path); snapshots go to DOSUTIL_SNAPSHOTS
// (default: the script's folder). The script language is described in tests/README.md.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/pc/Backend.h"
#include "platform/headless/HeadlessSnapshot.h"

namespace platform {

inline constexpr const char* kHeadlessScriptVariable = "DOSUTIL_HEADLESS";
inline constexpr const char* kHeadlessSnapshotVariable = "DOSUTIL_SNAPSHOTS";
// What the program exits with when its script is used up or a wait timed out.
inline constexpr int kHeadlessScriptEndStatus = 124;
// How long a wait step waits for its text, in wall-clock milliseconds.
inline constexpr int kHeadlessWaitMs = 10000;

// Null with an error text when the script cannot be read or has a bad line.
std::unique_ptr<Backend> MakeHeadlessBackend(const std::string& scriptPath, std::string& error);

// What a headless run has done so far, for tests that run it in-process.
struct HeadlessRecord {
  int beeps = 0;
  std::string title;  // the window title last set, "" when none was
  std::map<std::string, ScreenSnapshot> snapshots;  // every snapshot taken, by name
};

// Thrown in-process where the program would exit with kHeadlessScriptEndStatus: the
// script was used up ("end") or a wait timed out ("stuck"); that snapshot has been taken.
class HeadlessScriptEnded : public std::runtime_error {
 public:
  explicit HeadlessScriptEnded(const std::string& snapshot)
      : std::runtime_error("headless script ended: " + snapshot), snapshot_(snapshot) {}
  const std::string& snapshot() const { return snapshot_; }

 private:
  std::string snapshot_;
};

// Installs a headless back end that runs the script text in-process (for unit tests); its
// snapshots are kept in the record and also written to snapshotDir when that is not empty.
// waitMs bounds each wait step. Null with "line N: ..." in error when the script has a bad line.
std::shared_ptr<const HeadlessRecord> InstallHeadlessScript(const std::string& scriptText, std::string& error,
                                                            const std::string& snapshotDir = {},
                                                            int waitMs = kHeadlessWaitMs);

}  // namespace platform
