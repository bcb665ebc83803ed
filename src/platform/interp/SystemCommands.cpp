// VER, VOL, CLS, TIME and DATE. TIME and DATE show the host's clock and never set it.

#include <string>

#include "platform/interp/CommandArguments.h"
#include "platform/interp/CommandSet.h"
#include "platform/interp/DosClock.h"
#include "platform/interp/DosMessages.h"
#include "platform/interp/DosPaths.h"
#include "platform/interp/VolumeLines.h"
#include "platform/kernel/DosKernel.h"
#include "platform/pc/TeletypeOutput.h"
#include "platform/pc/VideoMemory.h"

namespace platform {

namespace {

constexpr std::string_view kCurrentTime = "Current time is ";
constexpr std::string_view kCurrentDate = "Current date is ";
constexpr Cell kClearedCell{' ', 0x07};

}  // namespace

int RunVersion(std::string_view) {
  TeletypeWriteLine({});
  TeletypeWriteLine(VersionLine());
  TeletypeWriteLine({});
  return 0;
}

int RunVolume(std::string_view tail) {
  const CommandArguments arguments = ParseArguments(tail);
  if (!SwitchesAllowed(arguments, "")) return kCommandFailed;
  if (arguments.words.size() > 1) return FailWith(std::string(kTooManyParametersDash) + arguments.words[1]);
  // The conditional yields a temporary string, even for words[0], and binding it to the reference
  // keeps it alive until the function returns.
  const std::string& word = arguments.words.empty() ? std::string() : arguments.words[0];
  // No argument passes, and so does "A:"; "A" and "A:\" are refused. The letter itself is not
  // checked here: ShowVolumeLines reports a drive that is not mapped.
  if (!word.empty() && (word.size() != 2 || word[1] != ':')) return FailWith(kInvalidDriveText);
  TeletypeWriteLine({});
  // ShowVolumeLines needs somewhere to put its line count; VOL has no use for it.
  int lines = 0;
  return ShowVolumeLines(DriveOfPath(word), lines) ? 0 : kCommandFailed;
}

int RunClearScreen(std::string_view) {
  Video().Fill(kClearedCell);
  Video().cursor().row = 1;
  Video().cursor().col = 1;
  return 0;
}

// "Current time is  4:07:09.25p": the hour of twelve in two places, a or p after it.
int RunTime(std::string_view) {
  TeletypeWriteLine(std::string(kCurrentTime) + DosTimeText(true));
  return 0;
}

// "Current date is Mon 12-21-2026".
int RunDate(std::string_view) {
  TeletypeWriteLine(std::string(kCurrentDate) + DosDateText());
  return 0;
}

}  // namespace platform
