// VER, VOL, CLS, TIME and DATE. TIME and DATE show the host's clock and never set it.

#include <ctime>
#include <string>

#include "platform/interp/CommandArguments.h"
#include "platform/interp/CommandSet.h"
#include "platform/interp/DosMessages.h"
#include "platform/interp/DosPaths.h"
#include "platform/interp/VolumeLines.h"
#include "platform/kernel/DosKernel.h"
#include "platform/pc/TeletypeOutput.h"
#include "platform/pc/VideoMemory.h"

namespace platform {

namespace {

// The trailing blank matters: the version number is appended straight to this text.
constexpr std::string_view kVersionText = "DOS Version ";
constexpr std::string_view kCurrentTime = "Current time is ";
constexpr std::string_view kCurrentDate = "Current date is ";
// In the order of tm_wday, which counts from 0 for Sunday and indexes this table directly.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr Cell kClearedCell{' ', 0x07};

struct ClockReading {
  std::tm local{};
  long hundredths = 0;
};

// Seconds and hundredths come from a single clock_gettime call, so the two always belong to the
// same moment.
ClockReading ReadClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  ClockReading reading;
  localtime_r(&now.tv_sec, &reading.local);
  // Cut off, not rounded, so it stays within 0 to 99: 259,999,999 nanoseconds give 25.
  reading.hundredths = now.tv_nsec / 10000000;
  return reading;
}

// Keeps the last two decimal digits of a value that is not negative: 7 gives "07", 123 would give
// "23".
std::string TwoDigits(long value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) + static_cast<char>('0' + value % 10);
}

}  // namespace

int RunVersion(std::string_view) {
  TeletypeWriteLine({});
  TeletypeWriteLine(std::string(kVersionText) + std::to_string(kernel::Version()) + ".00");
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
  const ClockReading clock = ReadClock();
  // Hours 0 and 12 both show as 12, and 16 shows as 4; the suffix below tells the halves of the
  // day apart.
  const int hour = clock.local.tm_hour % 12 == 0 ? 12 : clock.local.tm_hour % 12;
  const std::string hourText = (hour < 10 ? " " : "") + std::to_string(hour);
  TeletypeWriteLine(std::string(kCurrentTime) + hourText + ":" + TwoDigits(clock.local.tm_min) + ":" +
                    TwoDigits(clock.local.tm_sec) + "." + TwoDigits(clock.hundredths) +
                    (clock.local.tm_hour < 12 ? "a" : "p"));
  return 0;
}

// "Current date is Mon 12-21-2026".
int RunDate(std::string_view) {
  const ClockReading clock = ReadClock();
  // tm_mon counts months from 0 and tm_year counts years from 1900, hence the two additions.
  TeletypeWriteLine(std::string(kCurrentDate) + kWeekdays[clock.local.tm_wday] + " " +
                    TwoDigits(clock.local.tm_mon + 1) + "-" + TwoDigits(clock.local.tm_mday) + "-" +
                    std::to_string(clock.local.tm_year + 1900));
  return 0;
}

}  // namespace platform
