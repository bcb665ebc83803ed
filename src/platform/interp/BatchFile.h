#pragma once
// A .BAT file, run by the interpreter itself (no host shell reads it): each line goes
// through RunCommandLine in turn, with %0-%9 replaced by the batch file's name and
// arguments and %% by %. A leading @ is dropped; blank lines, REM lines and :labels are
// passed over; ECHO shows its text (ECHO OFF and ECHO ON change nothing here). A batch file
// started from a batch file runs to its end and then the first goes on; batch files nest
// at most kMaxBatchDepth deep, which keeps one that starts itself from running forever.

#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr int kMaxBatchDepth = 8;

// The status of the last command run, 0 when none ran; nothing when the file cannot be read
// or would nest too deep.
std::optional<int> RunBatchFile(const std::string& hostPath, const std::vector<std::string>& arguments);

// One line with its replaceable parameters filled in (arguments[0] is %0).
std::string ExpandBatchParameters(const std::string& line,
                                  const std::vector<std::string>& arguments);

}  // namespace platform
