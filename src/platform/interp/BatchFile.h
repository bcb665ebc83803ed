#pragma once
// A .BAT file, run by the interpreter itself (no host shell reads it). Each line, in turn:
// blanks before it and a leading @ are dropped (the @ keeps the line from being echoed); a
// line that starts with ":" is a label and runs nothing; %0-%9 become the batch file's
// name and arguments, %NAME% the DOS environment's variable (nothing when it is not set)
// and %% a single %; while ECHO is on, the line is shown after the prompt ("C:\DOCS>")
// with a blank line before it; then the line runs as a command line (CommandInterpreter.h).
//
// GOTO jumps to the line after a label, matching the first eight characters in any case
// (the first such label in the file); a label not in the file prints "Label not found" and
// ends the job. SHIFT moves the arguments down by one (%1 becomes %0; arguments past the
// ninth come into view). EXIT ends the job.
//
// One batch job is what one command line starts. As in DOS, a batch file that names another
// batch file (or itself) without CALL hands over to it: the new file runs in its place and
// the first does not go on, so a file that names itself runs as a loop, never as a tree.
// CALL runs a batch file nested, the caller going on after it, at most kMaxBatchDepth deep;
// a CALL deeper than that prints kCallTooDeep once and ends the job. A job runs at most
// kMaxBatchLines lines in all, and then ends with a line that says so. ECHO is on when a
// job starts and its state is the job's, for called files too.
// Ctrl-C or Ctrl-Break during a job (typed between lines, at one of the interpreter's
// questions, or ending a program it runs) asks "Terminate batch job (Y/N)?": Y ends the
// whole job, N goes on with the next line.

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
inline constexpr std::string_view kCallTooDeep = "Batch job ended: CALL nested more than 8 deep";
inline constexpr std::string_view kLabelNotFound = "Label not found";
inline constexpr std::size_t kLabelLength = 8;

// Runs the batch file from its open file; called: named with CALL. The status of the last
// command run, 0 when none ran (also when the file was handed over to); nothing when the
// file cannot be read.
std::optional<int> RunBatchFile(drives::HostFd file, const std::vector<std::string>& arguments, bool called);

// One line with its replaceable parameters (arguments[0] is %0) and environment variables
// filled in.
std::string ExpandBatchParameters(const std::string& line,
                                  const std::vector<std::string>& arguments);

// For the batch commands. Outside a job: the ECHO state is the interpreter's own (on), and
// GOTO, SHIFT and EXIT do nothing.
bool InBatchJob();
bool EchoIsOn();
void SetEcho(bool on);
// Jumps to the label; prints "Label not found" and ends the job when there is none.
void GoToLabel(std::string_view label);
void ShiftParameters();
void EndBatchJob();
// Whether the line running now has ended the job, handed over to another file or jumped:
// a FOR then runs its command no more.
bool BatchLineBrokeOff();

}  // namespace platform
