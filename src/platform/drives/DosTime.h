#pragma once
// DOS packed dates and times: date = (year - 1980) << 9 | month << 5 | day,
// time = hour << 11 | minute << 5 | seconds / 2, in local time.

#include <cstdint>
#include <ctime>

namespace platform::drives {

// Host time to DOS form, held within 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
void ToDosDateTime(std::time_t when, std::uint16_t& date, std::uint16_t& time);
// Whether the fields are a date and time (a month 1-12, a day from 1, hours, minutes and
// seconds in range), without converting them.
bool IsDosDateTime(std::uint16_t date, std::uint16_t time);
// DOS form to host time; false when the fields are not a date and time.
bool FromDosDateTime(std::uint16_t date, std::uint16_t time, std::time_t& when);

}  // namespace platform::drives
