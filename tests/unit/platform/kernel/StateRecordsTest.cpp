// The records the module keeps between runs: in the user's state folder, written whole, read
// up to their bound.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/StateRecords.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::kernel;

// Checks writing, reading and removing state records against the files they leave on disk.
// XDG_STATE_HOME must be set before a test runs, as a null getenv result cannot make a path. The
// tests share one folder and two of them demand that it hold nothing else, so each removes what it
// wrote.
fs::path StateFolder() { return fs::path(std::getenv("XDG_STATE_HOME")) / "dosutil"; }

TEST(StateRecords, ARecordIsWrittenWholeReadAndRemoved) {
  ASSERT_TRUE(WriteStateRecord("pending-1", "first\n"));
  ASSERT_TRUE(WriteStateRecord("pending-1", "second\n"));
  std::string text;
  ASSERT_TRUE(ReadStateRecord("pending-1", text));
  EXPECT_EQ(text, "second\n");
  EXPECT_EQ(fs::status(StateFolder()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(StateFolder() / "pending-1").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(StateFolder()), {}), 1);  // nothing beside it
  RemoveStateRecord("pending-1");
  EXPECT_FALSE(ReadStateRecord("pending-1", text));
  EXPECT_TRUE(fs::is_empty(StateFolder()));
}

TEST(StateRecords, OfALongerFileOnlyTheFirst64KiBAreRead) {
  // Writing an empty record first creates the folder, which the stream below would not do.
  ASSERT_TRUE(WriteStateRecord("big", ""));
  const std::string whole = std::string(65536, 'a') + std::string(40000, 'b');
  std::ofstream(StateFolder() / "big", std::ios::binary) << whole;
  std::string text;
  ASSERT_TRUE(ReadStateRecord("big", text));
  // The bound falls where the letters change, so one byte too many would show as a 'b'.
  EXPECT_EQ(text, whole.substr(0, 65536));
  RemoveStateRecord("big");
}

TEST(StateRecords, NamesOutsideTheRecordsAreRefused) {
  std::string text;
  for (const char* name : {"", ".hidden", "a/b", "../up", "sp ace"}) {
    EXPECT_FALSE(WriteStateRecord(name, "x")) << name;
    EXPECT_FALSE(ReadStateRecord(name, text)) << name;
  }
  // is_empty throws on a missing path, so existence is asked first.
  EXPECT_FALSE(fs::exists(StateFolder()) && !fs::is_empty(StateFolder()));
}

}  // namespace
