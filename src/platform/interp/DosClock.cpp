/*
 * Formats the host's local time as DOS date and time text; each call takes one fresh clock
 * reading, so all fields of a line belong to the same instant.
 */
#include "platform/interp/DosClock.h"

#include <ctime>

namespace platform {

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

struct ClockReading {
  std::tm local{};
  long hundredths = 0;
};

ClockReading ReadClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  ClockReading reading;
  localtime_r(&now.tv_sec, &reading.local);
  // Whole hundredths, cut off rather than rounded, so 0 to 99: 259,000,000 ns gives 25.
  reading.hundredths = now.tv_nsec / 10000000;
  return reading;
}

// Keeps only the last two decimal digits, with a leading zero: 7 gives "07".
std::string TwoDigits(long value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) + static_cast<char>('0' + value % 10);
}

}  // namespace

std::string DosDateText() {
  const ClockReading clock = ReadClock();
  return std::string(kWeekdays[clock.local.tm_wday]) + " " + TwoDigits(clock.local.tm_mon + 1) + "-" +
         TwoDigits(clock.local.tm_mday) + "-" + std::to_string(clock.local.tm_year + 1900);
}

std::string DosTimeText(bool twelveHour) {
  const ClockReading clock = ReadClock();
  int hour = clock.local.tm_hour;
  // Hours 0 and 12 both show as 12, and 16 shows as 4.
  if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
  const std::string text = (hour < 10 ? " " : "") + std::to_string(hour) + ":" + TwoDigits(clock.local.tm_min) + ":" +
                           TwoDigits(clock.local.tm_sec) + "." + TwoDigits(clock.hundredths);
  if (!twelveHour) return text;
  return text + (clock.local.tm_hour < 12 ? "a" : "p");
}

}  // namespace platform
