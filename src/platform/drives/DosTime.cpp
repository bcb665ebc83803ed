#include "platform/drives/DosTime.h"

namespace platform::drives {

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

}  // namespace

void ToDosDateTime(std::time_t when, std::uint16_t& date, std::uint16_t& time) {
  std::tm local{};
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
  time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

bool IsDosDateTime(std::uint16_t date, std::uint16_t time) {
  const int month = (date >> 5) & 0x0F, day = date & 0x1F;
  const int hour = time >> 11, minute = (time >> 5) & 0x3F, second = (time & 0x1F) * 2;
  return month >= 1 && month <= 12 && day >= 1 && hour <= 23 && minute <= 59 && second <= 59;
}

bool FromDosDateTime(std::uint16_t date, std::uint16_t time, std::time_t& when) {
  if (!IsDosDateTime(date, time)) return false;
  std::tm local{};
  local.tm_year = kFirstYear + (date >> 9) - 1900;
  local.tm_mon = ((date >> 5) & 0x0F) - 1;
  local.tm_mday = date & 0x1F;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 0x3F;
  local.tm_sec = (time & 0x1F) * 2;
  local.tm_isdst = -1;
  when = std::mktime(&local);
  return when != static_cast<std::time_t>(-1);
}

}  // namespace platform::drives
