#pragma once
// A .BAT file, run by the interpreter itself (no host shell reads it): each line goes
// through the interpreter in turn, with %0-%9 replaced by the batch file's name and
// arguments and %% by %. A leading @ is dropped; blank lines, REM lines and :labels are
// passed over; ECHO shows its text (ECHO OFF and ECHO ON change nothing here).
//
// One batch job is what one command line starts. As in DOS, a batch file that names another
// batch file (or itself) without CALL hands over to it: the new file runs in its place and
// the first does not go on, so a file that names itself runs as a loop, never as a tree.
// CALL runs a batch file nested, the caller going on after it, at most kMaxBatchDepth deep.
// A job runs at most kMaxBatchLines lines in all, and then ends with a line that says so.
// Ctrl-C or Ctrl-Break during a job (typed between lines, or ending a program it runs)
// asks "Terminate batch job (Y/N)?": Y ends the whole job, N goes on with the next line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/HostFd.h"

namespace platform {

inline constexpr int kMaxBatchDepth = 8;
inline constexpr long kMaxBatchLines = 10000;
inline constexpr std::string_view kTerminateQuestion = "Terminate batch job (Y/N)? ";
inline constexpr std::string_view kJobTooLong = "Batch job ended: more than 10000 lines run";

// Runs the batch file from its open file; called: named with CALL. The status of the last
// command run, 0 when none ran (also when the file was handed over to); nothing when the
// file cannot be read or a CALL would nest too deep.
std::optional<int> RunBatchFile(drives::HostFd file, const std::vector<std::string>& arguments, bool called);

// One line with its replaceable parameters filled in (arguments[0] is %0).
std::string ExpandBatchParameters(const std::string& line,
                                  const std::vector<std::string>& arguments);

}  // namespace platform
