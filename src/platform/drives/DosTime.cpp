#include "platform/drives/DosTime.h"

#include <cstdint>

namespace platform::drives {

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

}  // namespace

void ToDosDateTime(std::time_t when, std::uint16_t& date, std::uint16_t& time) {
  std::tm local{};
  // A time localtime_r cannot convert counts as year 1979, so it leaves through the branch below
  // as 1980-01-01 00:00:00.
  if (!localtime_r(&when, &local)) local.tm_year = kFirstYear - 1900 - 1;
  const int year = local.tm_year + 1900;
  if (year < kFirstYear) {
    date = (1 << 5) | 1;
    time = 0;
    return;
  }
  if (year > kLastYear) {
    date = static_cast<std::uint16_t>(((kLastYear - kFirstYear) << 9) | (12 << 5) | 31);
    time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  date = static_cast<std::uint16_t>(((year - kFirstYear) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  // Halving drops odd seconds: 23:59:59 is stored as 23:59:58.
  time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

bool IsDosDateTime(std::uint16_t date, std::uint16_t time) {
  const int month = (date >> 5) & 0x0F, day = date & 0x1F;
  const int hour = time >> 11, minute = (time >> 5) & 0x3F, second = (time & 0x1F) * 2;
  return month >= 1 && month <= 12 && day >= 1 && hour <= 23 && minute <= 59 && second <= 59;
}

namespace {

// Days from 1970-01-01 to the first of a month of the proleptic Gregorian calendar.
std::int64_t DaysToMonth(int year, int month) {
  const int y = month <= 2 ? year - 1 : year;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = static_cast<int>(y - era * 400);
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The zone's offset from UTC, in seconds, at the moment when, and whether the clocks show
// summer time then; false where the host cannot tell it.
bool OffsetAt(std::time_t when, long& offset, bool* summer = nullptr) {
  std::tm local{};
  if (!localtime_r(&when, &local)) return false;
  offset = local.tm_gmtoff;
  if (summer) *summer = local.tm_isdst > 0;
  return true;
}

}  // namespace

// The moment whose local time is the fields, through localtime_r, which reads the zone once
// (mktime looks at the zone's file again at every call). A local time the clocks pass twice
// (the hour they are put back) is the earlier moment. One they skip is taken with the
// offset before the change, so 02:30 in a gap from 02:00 to 03:00 is the moment the clocks
// show 03:30, unless only the moment the offset after gives shows summer time: mktime
// prefers the moment of summer time, so where winter is kept as summer time (Dublin's
// rules) 01:30 in a gap from 01:00 to 02:00 is the moment the clocks show 00:30.
bool FromDosDateTime(std::uint16_t date, std::uint16_t time, std::time_t& when) {
  if (!IsDosDateTime(date, time)) return false;
  constexpr std::int64_t kDay = 86400;
  const int year = kFirstYear + (date >> 9), month = (date >> 5) & 0x0F, day = date & 0x1F;
  const std::int64_t seconds = (time >> 11) * 3600 + ((time >> 5) & 0x3F) * 60 + (time & 0x1F) * 2;
  // The local time read as if it were UTC; a day past the month's end runs into the next.
  const std::int64_t local = (DaysToMonth(year, month) + day - 1) * kDay + seconds;
  // The offset a day before: a zone changes its offset at most once in a day or two, so
  // the moment wanted is local less that offset, or less the one it changes to.
  long before = 0;
  if (!OffsetAt(static_cast<std::time_t>(local - kDay), before)) return false;
  const auto first = static_cast<std::time_t>(local - before);
  long atFirst = 0;
  bool firstSummer = false;
  if (!OffsetAt(first, atFirst, &firstSummer)) return false;
  if (atFirst == before) {  // where the clocks pass twice, the earlier of the two moments
    when = first;
    return true;
  }
  const auto second = static_cast<std::time_t>(local - atFirst);
  long atSecond = 0;
  bool secondSummer = false;
  if (!OffsetAt(second, atSecond, &secondSummer)) return false;
  if (atSecond == atFirst) {
    when = second;
    return true;
  }
  // Neither: a time the clocks skip. first lands after the change, second before it.
  when = secondSummer && !firstSummer ? second : first;
  return true;
}

}  // namespace platform::drives
