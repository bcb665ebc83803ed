#pragma once
// The headless back end: the same video memory, input from a script, screen snapshots to
// files. Chosen by DOSUTIL_HEADLESS (the script's path); snapshots go to DOSUTIL_SNAPSHOTS
// (default: the script's folder). The script language is described in tests/README.md.

#include <memory>
#include <string>

#include "platform/Backend.h"

namespace platform {

inline constexpr const char* kHeadlessScriptVariable = "DOSUTIL_HEADLESS";
inline constexpr const char* kHeadlessSnapshotVariable = "DOSUTIL_SNAPSHOTS";

// Null with an error text when the script cannot be read or has a bad line.
std::unique_ptr<Backend> MakeHeadlessBackend(const std::string& scriptPath, std::string& error);

}  // namespace platform
