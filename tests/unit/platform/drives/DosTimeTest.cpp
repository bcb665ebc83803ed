#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/drives/DosTime.h"

namespace platform::drives {
namespace {

// A zone of the test's own for its lifetime; the one before comes back afterwards.
class Zone {
 public:
  explicit Zone(const char* rule) {
    if (const char* before = std::getenv("TZ")) saved_ = before;
    setenv("TZ", rule, 1);
    tzset();
  }
  ~Zone() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  Zone(const Zone&) = delete;
  Zone& operator=(const Zone&) = delete;

 private:
  std::optional<std::string> saved_;
};

struct Moment {
  int year, month, day, hour, minute, second;
};

std::uint16_t DosDate(const Moment& m) { return static_cast<std::uint16_t>(((m.year - 1980) << 9) | (m.month << 5) | m.day); }
std::uint16_t DosTime(const Moment& m) {
  return static_cast<std::uint16_t>((m.hour << 11) | (m.minute << 5) | (m.second / 2));
}

// The moment of a UTC date and time, by the C library's own timegm.
std::time_t Utc(const Moment& m) {
  std::tm t{};
  t.tm_year = m.year - 1900, t.tm_mon = m.month - 1, t.tm_mday = m.day;
  t.tm_hour = m.hour, t.tm_min = m.minute, t.tm_sec = m.second;
  return timegm(&t);
}

// A local time and the UTC moment it is, in the zone set.
struct LocalAndUtc {
  const char* what;
  Moment local, utc;
};

void ExpectMoments(std::initializer_list<LocalAndUtc> cases) {
  for (const LocalAndUtc& c : cases) {
    std::time_t when = 0;
    ASSERT_TRUE(FromDosDateTime(DosDate(c.local), DosTime(c.local), when)) << c.what;
    EXPECT_EQ(when, Utc(c.utc)) << c.what;
  }
}

// Central European rules: +1 in winter, +2 from the last Sunday of March at 02:00 (2027-03-28)
// to the last Sunday of October at 03:00 (2027-10-31). The UTC answers are worked out by hand.
TEST(DosTime, LocalFieldsToTheMomentAcrossTheChangesOfTheClocks) {
  const Zone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  ExpectMoments({
      {"winter", {2027, 1, 15, 12, 0, 0}, {2027, 1, 15, 11, 0, 0}},
      {"summer", {2027, 7, 15, 12, 0, 0}, {2027, 7, 15, 10, 0, 0}},
      {"the last time before the clocks go forward", {2027, 3, 28, 1, 59, 58}, {2027, 3, 28, 0, 59, 58}},
      {"the skipped hour's start, with the offset before", {2027, 3, 28, 2, 0, 0}, {2027, 3, 28, 1, 0, 0}},
      {"inside the skipped hour", {2027, 3, 28, 2, 30, 0}, {2027, 3, 28, 1, 30, 0}},
      {"the end of the skipped hour", {2027, 3, 28, 2, 59, 58}, {2027, 3, 28, 1, 59, 58}},
      {"the first time after the clocks went forward", {2027, 3, 28, 3, 0, 0}, {2027, 3, 28, 1, 0, 0}},
      {"the last time before the repeated hour", {2027, 10, 31, 1, 59, 58}, {2027, 10, 30, 23, 59, 58}},
      {"the repeated hour's start, its first pass", {2027, 10, 31, 2, 0, 0}, {2027, 10, 31, 0, 0, 0}},
      {"inside the repeated hour, its first pass", {2027, 10, 31, 2, 30, 0}, {2027, 10, 31, 0, 30, 0}},
      {"the repeated hour's end, its first pass", {2027, 10, 31, 2, 59, 58}, {2027, 10, 31, 0, 59, 58}},
      {"the first time after the repeated hour", {2027, 10, 31, 3, 0, 0}, {2027, 10, 31, 2, 0, 0}},
      {"a leap day", {2024, 2, 29, 23, 59, 58}, {2024, 2, 29, 22, 59, 58}},
      {"the first DOS moment", {1980, 1, 1, 0, 0, 0}, {1979, 12, 31, 23, 0, 0}},
      {"the last DOS moment", {2107, 12, 31, 23, 59, 58}, {2107, 12, 31, 22, 59, 58}},
      {"a day past the month's end runs into the next month", {2027, 2, 31, 0, 0, 0}, {2027, 3, 2, 23, 0, 0}},
  });
}

// Where the zone's standard time is its summer (+1) and winter is kept as summer time (+0),
// as Dublin's rules have it: the clocks go from 01:00 to 02:00 on the last Sunday of March
// (2027-03-28) and back from 02:00 to 01:00 on the last Sunday of October (2027-10-31). A
// time they skip is the moment of winter time, the one of summer time there, as mktime
// answers (worked out by hand from the rule).
TEST(DosTime, ASkippedHourWhereWinterIsKeptAsSummerTime) {
  const Zone zone("IST-1GMT0,M10.5.0,M3.5.0/1");
  ExpectMoments({
      {"the last time before the clocks go forward", {2027, 3, 28, 0, 59, 58}, {2027, 3, 28, 0, 59, 58}},
      {"the skipped hour's start", {2027, 3, 28, 1, 0, 0}, {2027, 3, 28, 0, 0, 0}},
      {"inside the skipped hour", {2027, 3, 28, 1, 30, 0}, {2027, 3, 28, 0, 30, 0}},
      {"the first time after the clocks went forward", {2027, 3, 28, 2, 0, 0}, {2027, 3, 28, 1, 0, 0}},
      {"inside the repeated hour, its first pass", {2027, 10, 31, 1, 30, 0}, {2027, 10, 31, 0, 30, 0}},
      {"after the repeated hour", {2027, 10, 31, 2, 30, 0}, {2027, 10, 31, 2, 30, 0}},
  });
}

// Where summer is in January: +10, +11 from the first Sunday of October to the first
// Sunday of April at 03:00.
TEST(DosTime, SummerInJanuaryWhereTheSeasonsAreTurned) {
  const Zone zone("AEST-10AEDT,M10.1.0,M4.1.0/3");
  ExpectMoments({
      {"summer in January", {2027, 1, 15, 12, 0, 0}, {2027, 1, 15, 1, 0, 0}},
      {"winter in July", {2027, 7, 15, 12, 0, 0}, {2027, 7, 15, 2, 0, 0}},
  });
}

// A zone set while the program runs is the one the next conversion takes, both ways.
TEST(DosTime, TheZoneSetNowIsTheOneTaken) {
  const Moment noon{2027, 7, 15, 12, 0, 0};
  std::time_t when = 0;
  {
    const Zone zone("UTC0");
    ASSERT_TRUE(FromDosDateTime(DosDate(noon), DosTime(noon), when));
    EXPECT_EQ(when, Utc(noon));
  }
  const Zone zone("EST5EDT,M3.2.0,M11.1.0");
  ASSERT_TRUE(FromDosDateTime(DosDate(noon), DosTime(noon), when));
  EXPECT_EQ(when, Utc({2027, 7, 15, 16, 0, 0}));
  std::uint16_t date = 0, time = 0;
  ToDosDateTime(when, date, time);
  EXPECT_EQ(date, DosDate(noon));
  EXPECT_EQ(time, DosTime(noon));
}

}  // namespace
}  // namespace platform::drives
