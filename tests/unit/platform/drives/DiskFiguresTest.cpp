/*
 * Checks the arithmetic behind the disk figures and dates a DOS program is shown, mostly by
 * running tables of inputs and hand-computed results through the functions under test. Disk sizes
 * go from a format or a host's byte counts to clusters, attributes from a stored string to one
 * byte, and times between `time_t` and the packed date and time words. The tests share no state,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/DosAttribXattr.h"
#include "platform/drives/DosTime.h"

namespace platform::drives {
namespace {

TEST(DiskFigures, DisketteFormatsLeaveTheirDataArea) {
  struct Case {
    const char* name;
    std::uint32_t clusterBytes;
    std::uint64_t freeBytes;
    std::uint32_t rootEntries;
  };
  // The free bytes are whole clusters: 360K leaves 354 of 1024 bytes, 362496. One name has a
  // lower-case m, so the lookup must accept that too.
  const Case cases[] = {
      {"160K", 512, 160256, 64},    {"180K", 512, 179712, 64},     {"320K", 1024, 322560, 112},
      {"360K", 1024, 362496, 112},  {"720K", 1024, 730112, 112},   {"1.2M", 512, 1213952, 224},
      {"1.44m", 512, 1457664, 224}, {"2.88M", 1024, 2931712, 240},
  };
  for (const Case& c : cases) {
    const DiskFormat* format = FindDiskFormat(c.name);
    // Stops the test here, because the lines below dereference the format.
    ASSERT_NE(format, nullptr) << c.name;
    EXPECT_EQ(format->ClusterBytes(), c.clusterBytes) << c.name;
    EXPECT_EQ(format->DataBytes(), c.freeBytes) << c.name;
    EXPECT_EQ(format->rootEntries, c.rootEntries) << c.name;
  }
  EXPECT_EQ(FindDiskFormat("1.3M"), nullptr);
  EXPECT_EQ(FindDiskFormat(""), nullptr);
}

TEST(DiskFigures, SpaceIsCountedInWholeClusters) {
  const DiskFormat& f = *FindDiskFormat("360K");
  EXPECT_EQ(FileClusters(0, f), 0u);
  EXPECT_EQ(FileClusters(1, f), 1u);
  EXPECT_EQ(FileClusters(1024, f), 1u);
  EXPECT_EQ(FileClusters(1025, f), 2u);
  EXPECT_EQ(DirectoryClusters(0, f), 1u);   // "." and ".." only
  EXPECT_EQ(DirectoryClusters(30, f), 1u);  // 32 entries fill one 1K cluster
  // 31 names and the two dot entries make 33 entries of 32 bytes, 1056 in all, which spills into a
  // second cluster.
  EXPECT_EQ(DirectoryClusters(31, f), 2u);
}

TEST(DiskFigures, HostFileSystemsStayBelowTwoGigabytes) {
  struct Case {
    std::uint64_t total, free;
    std::uint32_t sectors, totalClusters, freeClusters;
  };
  constexpr std::uint64_t kMiB = 1 << 20;
  // Clusters grow so that the count fits 16 bits: 33 MiB is 67584 sectors, so two to a cluster
  // gives 33792. At 64 sectors the count is capped instead: 500 GiB shows 65535 clusters, 32768
  // bytes short of 2 GiB.
  const Case cases[] = {
      {10 * kMiB, 5 * kMiB, 1, 20480, 10240},
      {32 * kMiB - 512, 1 * kMiB, 1, 65535, 2048},
      {32 * kMiB, 32 * kMiB, 2, 32768, 32768},  // 65,536 sectors: two to a cluster
      {33 * kMiB, 1 * kMiB, 2, 33792, 1024},
      {1024 * kMiB, 512 * kMiB, 64, 32768, 16384},
      {500ull * 1024 * kMiB, 400ull * 1024 * kMiB, 64, 65535, 65535},
  };
  for (const Case& c : cases) {
    const HostFigures figures = HostDiskFigures(c.total, c.free);
    EXPECT_EQ(figures.sectorsPerCluster, c.sectors) << c.total;
    EXPECT_EQ(figures.totalClusters, c.totalClusters) << c.total;
    EXPECT_EQ(figures.freeClusters, c.freeClusters) << c.total;
    // Widened before multiplying, so figures that are too large cannot wrap round in 32 bits and
    // pass.
    EXPECT_LT(std::uint64_t{figures.totalClusters} * figures.sectorsPerCluster * 512, 2ull << 30);
  }
}

TEST(DiskFigures, DosAttribValuesInTheirKnownForms) {
  using namespace std::string_literals;
  struct Case {
    std::string value;
    bool known;
    std::uint8_t attributes;
  };
  // The s suffix keeps the zero bytes inside each value; a plain C string would end at the first.
  const Case cases[] = {
      {"0x22\0"s, true, 0x22},
      {"0x6"s, true, 0x06},
      {"\0\0\x05\0\x05\0\0\0\x11\0\0\0\x20\0\0\0"s, true, 0x20},  // version 5
      {"\0\0\x03\0\x03\0\0\0\x26\0\0\0\0\0\0\0"s, true, 0x26},    // version 3
      {"\0\0\x01\0\x01\0\x02\0"s, true, 0x02},                    // version 1
      {"\0\0\x09\0\x09\0\0\0\x02\0\0\0"s, false, 0},
      {"junk"s, false, 0},
      {""s, false, 0},
  };
  for (const Case& c : cases) {
    std::uint8_t attributes = 0;
    EXPECT_EQ(ParseDosAttrib(c.value, attributes), c.known) << c.value.size();
    if (c.known) {
      EXPECT_EQ(attributes, c.attributes);
    }
  }
  std::uint8_t back = 0;
  ASSERT_TRUE(ParseDosAttrib(FormatDosAttrib(0x27), back));
  EXPECT_EQ(back, 0x27);
}

TEST(DiskFigures, DatesAreHeldWithinTheDosRange) {
  auto local = [](int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
    // With -1 mktime decides whether summer time applies; a fixed 0 would move summer dates by an
    // hour in zones that have it.
    t.tm_hour = hour, t.tm_min = minute, t.tm_sec = second, t.tm_isdst = -1;
    return std::mktime(&t);
  };
  std::uint16_t date = 0, time = 0;
  ToDosDateTime(local(2024, 2, 29, 23, 59, 59), date, time);
  EXPECT_EQ(date, ((2024 - 1980) << 9) | (2 << 5) | 29);
  // Seconds are stored in twos, so 59 becomes 29 and reads back as 58.
  EXPECT_EQ(time, (23 << 11) | (59 << 5) | 29);
  ToDosDateTime(local(1975, 6, 1, 12, 0, 0), date, time);
  // A time before 1980 becomes the first DOS moment as a whole; its noon is not kept.
  EXPECT_EQ(date, (1 << 5) | 1);
  EXPECT_EQ(time, 0);
  ToDosDateTime(local(2200, 1, 1, 0, 0, 0), date, time);
  // The year has seven bits, so 1980 + 127 = 2107 is the last, and later times become its final
  // moment.
  EXPECT_EQ(date, (127 << 9) | (12 << 5) | 31);
  EXPECT_EQ(time, (23 << 11) | (59 << 5) | 29);
  std::time_t when = 0;
  ASSERT_TRUE(FromDosDateTime(((1999 - 1980) << 9) | (12 << 5) | 31, (8 << 11) | (5 << 5) | 2, when));
  EXPECT_EQ(when, local(1999, 12, 31, 8, 5, 4));
  EXPECT_FALSE(FromDosDateTime(0, 0, when));  // month 0
  // Fields in range and out, each by itself.
  struct Case {
    std::uint16_t date, time;
    bool valid;
  };
  for (const Case& c : {Case{(1 << 5) | 1, 0, true},                                          // 1980-01-01 00:00:00
                        Case{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29, true},  // 2107-12-31 23:59:58
                        Case{(13 << 5) | 1, 0, false},                                        // month 13
                        Case{(2 << 5) | 0, 0, false},                                         // day 0
                        Case{(2 << 5) | 1, 24 << 11, false},                                  // hour 24
                        Case{(2 << 5) | 1, 60 << 5, false},                                   // minute 60
                        Case{(2 << 5) | 1, 30, false}}) {                                     // second 60
    EXPECT_EQ(IsDosDateTime(c.date, c.time), c.valid) << c.date << " " << c.time;
    // The check and the conversion must agree on each case.
    EXPECT_EQ(FromDosDateTime(c.date, c.time, when), c.valid) << c.date << " " << c.time;
  }
}

}  // namespace
}  // namespace platform::drives
