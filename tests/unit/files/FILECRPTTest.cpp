// FILECRPT: the key, the block rule and scrambling files in place.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FilesFixture.h"
#include "dos/InPlaceRecord.h"
#include "files/FILECRPT.h"
#include "support/ScrambleRule.h"

namespace {

using filestest::FileDrives;
using testsupport::Bytes;
using testsupport::ScrambledByTheRule;

TEST(XorWithKey, RepeatsTheKeyFromItsFirstByteAndLeavesEmptyTextsAlone) {
  std::string text = "ABCDE";
  filecrpt::XorWithKey(text, std::string("\x01\x02", 2));
  EXPECT_EQ(text, std::string("@@BFD"));
  std::string empty;
  filecrpt::XorWithKey(empty, "key");
  EXPECT_EQ(empty, "");
  std::string unchanged = "same";
  filecrpt::XorWithKey(unchanged, "");
  EXPECT_EQ(unchanged, "same");
}

TEST(KeyForPassword, MixesTheConstantByteByByteWrappingAfterSix) {
  const std::string password = "abcdefgh";
  const std::string key = filecrpt::KeyForPassword(password);
  ASSERT_EQ(key.size(), password.size());
  for (std::size_t k = 0; k < key.size(); ++k)
    EXPECT_EQ(static_cast<std::uint8_t>(key[k]),
              static_cast<std::uint8_t>(password[k] ^ filecrpt::KeyMixConstant[k % 6]))
        << k;
}

TEST(BlockLength, FollowsTheRemainderOfFileLengthByKeyLength) {
  struct Case {
    std::int64_t length, keyLength, block;
  };
  for (const Case c : {Case{1, 5, 1}, Case{4, 5, 4}, Case{5, 5, 5}, Case{6, 5, 5}, Case{4095, 5, 4095},
                       Case{4096, 5, 4095}, Case{4097, 5, 4094}, Case{100000, 7, 4096 - 100000 % 7},
                       Case{20, 20, 20}, Case{19, 20, 19}})
    EXPECT_EQ(filecrpt::BlockLength(c.length, c.keyLength), c.block) << c.length << " / " << c.keyLength;
}

class ScrambleFile : public FileDrives {};

// Known answers of the scramble, worked out from its written rule without any of the code
// above (a python one-off gave the same bytes), so that every build restores a file
// scrambled by another: a change of KeyMixConstant, of the key, of the block cut or of the
// XOR breaks them.
//   KeyMixConstant 5A C3 1E 97 6B F4; password "Se cret" (53 65 20 63 72 65 74), L = 7.
//   Key byte k = password byte k XOR constant byte k mod 6: 09 A6 3E F4 19 91 2E.
//   Block B = min(4096, N) - N mod 7, the whole file when that is 0:
//     N = 1: 1 - 1 = 0, so 1.   N = 7: 7.   N = 4096: 4096 mod 7 = 1, 4095 (+ 1).
//     N = 4097: mod 7 = 2, 4094 (+ 3).   N = 8195: mod 7 = 5, 4091 + 4091 (+ 13).
//   Plain byte i = i mod 251; scrambled byte i = plain i XOR key((i - block start) mod 7).
// Whole outputs are held as their 64-bit FNV-1a hash; the bytes at each block's edges are
// spelled out.
std::uint64_t Fnv1a(const std::string& bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 0x100000001B3u;
  return hash;
}

TEST_F(ScrambleFile, GivesTheKnownAnswersOfTheRule) {
  struct Edge {
    std::size_t offset;
    unsigned byte;
  };
  struct Case {
    std::size_t length;
    std::uint64_t hash;
    std::vector<Edge> edges;
  };
  const Case cases[] = {
      {1, 0xAF63C44C8601C3C4u, {{0, 0x00 ^ 0x09}}},
      {7, 0xB0F57A3A02784A9Bu, {{0, 0x09}, {1, 0xA7}, {2, 0x3C}, {3, 0xF7}, {4, 0x1D}, {5, 0x94}, {6, 0x28}}},
      // Offset 4094 (plain 4E) is block byte 4094 mod 7 = 6 (key 2E); 4095 (plain 4F) starts
      // the second block (key 09).
      {4096, 0xF397D5236081F293u, {{4094, 0x4E ^ 0x2E}, {4095, 0x4F ^ 0x09}}},
      // 4093 (plain 4D): block byte 4093 mod 7 = 5 (key 91); 4094..4096 start again at 09.
      {4097, 0x3F086D1C522911B1u, {{4093, 0x4D ^ 0x91}, {4094, 0x4E ^ 0x09}, {4095, 0x4F ^ 0xA6}, {4096, 0x50 ^ 0x3E}}},
      // 4091 (plain 4B) and 8182 (plain 8182 - 32 * 251 = 150 = 96) start blocks two and
      // three; 4090 (plain 4A) is block byte 4090 mod 7 = 2 (key 3E).
      {8195, 0x644F48E733C68062u, {{4090, 0x4A ^ 0x3E}, {4091, 0x4B ^ 0x09}, {8182, 0x96 ^ 0x09}, {8183, 0x97 ^ 0xA6}}},
  };
  ASSERT_EQ(filecrpt::KeyMixConstant, (std::array<std::uint8_t, 6>{0x5A, 0xC3, 0x1E, 0x97, 0x6B, 0xF4}))
      << "a build with another constant cannot restore files scrambled by the others";
  for (const Case& c : cases) {
    std::string plain(c.length, '\0');
    for (std::size_t i = 0; i < c.length; ++i) plain[i] = static_cast<char>(i % 251);
    WriteC("KNOWN.BIN", plain);
    filecrpt::ScrambleFile("C:\\KNOWN.BIN", "Se cret");
    const std::string scrambled = ReadC("KNOWN.BIN");
    ASSERT_EQ(scrambled.size(), c.length);
    EXPECT_EQ(Fnv1a(scrambled), c.hash) << "length " << c.length;
    for (const Edge& edge : c.edges)
      EXPECT_EQ(static_cast<std::uint8_t>(scrambled[edge.offset]), edge.byte)
          << "length " << c.length << ", offset " << edge.offset;
  }
  // Nothing to scramble: the empty file stays empty.
  WriteC("KNOWN.BIN", "");
  filecrpt::ScrambleFile("C:\\KNOWN.BIN", "Se cret");
  EXPECT_EQ(ReadC("KNOWN.BIN"), "");
}

TEST_F(ScrambleFile, TwiceRestoresEveryLengthByteForByteKeepingTheLength) {
  const std::string password = "Se cret";  // L = 7
  const std::size_t L = password.size();
  for (const std::size_t n : {std::size_t{1}, L - 1, L, L + 1, std::size_t{4095}, std::size_t{4096},
                              std::size_t{4097}, std::size_t{8192}, std::size_t{100000}, std::size_t{3u << 20}}) {
    const std::string original = Bytes(n, static_cast<unsigned>(n));
    WriteC("DATA.BIN", original);
    filecrpt::ScrambleFile("C:\\DATA.BIN", password);
    const std::string once = ReadC("DATA.BIN");
    ASSERT_EQ(once.size(), n);
    EXPECT_NE(once, original) << "length " << n;
    filecrpt::ScrambleFile("C:\\DATA.BIN", password);
    EXPECT_EQ(ReadC("DATA.BIN"), original) << "length " << n;
  }
  EXPECT_TRUE(testsupport::TakeRaised().empty());
}

TEST_F(ScrambleFile, AnotherPasswordDoesNotRestore) {
  const std::string original = Bytes(5000, 1);
  WriteC("DATA.BIN", original);
  filecrpt::ScrambleFile("C:\\DATA.BIN", "first");
  filecrpt::ScrambleFile("C:\\DATA.BIN", "second");
  EXPECT_NE(ReadC("DATA.BIN"), original);
  filecrpt::ScrambleFile("C:\\DATA.BIN", "second");
  filecrpt::ScrambleFile("C:\\DATA.BIN", "first");
  EXPECT_EQ(ReadC("DATA.BIN"), original);
}

TEST_F(ScrambleFile, EmptyReadOnlyAndMissingFilesAreLeftAsTheyAre) {
  WriteC("EMPTY.TXT", "");
  filecrpt::ScrambleFile("C:\\EMPTY.TXT", "pw");
  EXPECT_EQ(ReadC("EMPTY.TXT"), "");
  EXPECT_EQ(std::filesystem::file_size(C("EMPTY.TXT")), 0u);

  WriteC("LOCKED.TXT", "locked content");
  MakeReadOnly(C("LOCKED.TXT"));
  filecrpt::ScrambleFile("C:\\LOCKED.TXT", "pw");
  EXPECT_EQ(ReadC("LOCKED.TXT"), "locked content");

  filecrpt::ScrambleFile("C:\\NOFILE.TXT", "pw");
  EXPECT_FALSE(ExistsC("NOFILE.TXT"));
  EXPECT_TRUE(testsupport::TakeRaised().empty());
}

TEST_F(ScrambleFile, AnEmptyPasswordTouchesNothing) {
  WriteC("DATA.TXT", "plain");
  filecrpt::ScrambleFile("C:\\DATA.TXT", "");
  EXPECT_EQ(ReadC("DATA.TXT"), "plain");
}

// The scrambled file is written beside and renamed over the original: another file (inode)
// under the same name, with the original's date, time and permission bits.
TEST_F(ScrambleFile, WritesBesideAndKeepsTheDateAndPermissions) {
  const std::string original = Bytes(9000, 3);
  WriteC("TOOL.BIN", original);
  WriteC("BESIDE.TXT", "beside");
  const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  std::filesystem::last_write_time(C("TOOL.BIN"), stamp);
  std::filesystem::permissions(C("TOOL.BIN"), std::filesystem::perms(0750));
  struct stat before {};
  ASSERT_EQ(stat(C("TOOL.BIN").c_str(), &before), 0);
  filecrpt::ScrambleFile("C:\\TOOL.BIN", "pw");
  struct stat after {};
  ASSERT_EQ(stat(C("TOOL.BIN").c_str(), &after), 0);
  EXPECT_EQ(ReadC("TOOL.BIN"), ScrambledByTheRule(original, "pw"));
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 0777, 0750u);
  EXPECT_LE(std::abs(static_cast<long>(after.st_mtime - before.st_mtime)), 2);  // DOS keeps even seconds
  EXPECT_EQ(ReadC("BESIDE.TXT"), "beside");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(C())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BESIDE.TXT", "HOME", "TOOL.BIN"}));  // no temporary left
}

// On a diskette too full for a second copy the file is rewritten in place, and a stop
// part-way (the blocks before the record's offset done, the block at it written part-way,
// as kill -9 can leave it) is finished by the next run with the same password.
class ScrambleInPlace : public FileDrives {
 protected:
  void SetUp() override {
    FileDrives::SetUp();
    const char* old = std::getenv("XDG_STATE_HOME");
    savedState_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_STATE_HOME", (scratch_ / "state").c_str(), 1);
  }
  void TearDown() override {
    if (savedState_) {
      setenv("XDG_STATE_HOME", savedState_->c_str(), 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
    FileDrives::TearDown();
  }
  std::optional<std::string> savedState_;
};

TEST_F(ScrambleInPlace, AStoppedRunIsFinishedFromItsOffsetByTheNext) {
  const std::string password = "Se cret";
  const std::string original = Bytes(250000, 9);  // a 360K diskette holds it once, not twice
  scratch_.Write("a/BIG.DAT", original);
  const std::string scrambled = ScrambledByTheRule(original, password);
  const std::size_t block = static_cast<std::size_t>(filecrpt::BlockLength(250000, 7));
  ASSERT_EQ(block, 4096u - 250000 % 7);
  for (const std::size_t written : {std::size_t{0}, std::size_t{1000}, block}) {  // of the block at the offset
    SCOPED_TRACE(written);
    const std::size_t offset = 10 * block;
    std::string state = scrambled.substr(0, offset + written) + original.substr(offset + written);
    scratch_.Write("a/BIG.DAT", state);
    ASSERT_TRUE(dos::SaveInPlaceRecord(
        {"A:\\BIG.DAT", 250000, static_cast<std::int64_t>(offset), dos::BlockHash(original.data() + offset, block)}));
    std::int64_t reached = 0, length = 0;
    ASSERT_TRUE(filecrpt::InterruptedInPlace("A:\\BIG.DAT", reached, length));
    EXPECT_EQ(reached, static_cast<std::int64_t>(offset));
    EXPECT_EQ(length, 250000);
    filecrpt::ScrambleFile("A:\\BIG.DAT", password);
    EXPECT_TRUE(scratch_.Read("a/BIG.DAT") == scrambled);
    EXPECT_FALSE(filecrpt::InterruptedInPlace("A:\\BIG.DAT", reached, length));  // the record is gone
  }
  // A whole run in place, and back; a record left for another file is not taken up.
  scratch_.Write("a/BIG.DAT", original);
  scratch_.Write("a/OTHER.DAT", "other");
  ASSERT_TRUE(dos::SaveInPlaceRecord({"A:\\OTHER.DAT", 250000, 4095, 0}));
  filecrpt::ScrambleFile("A:\\BIG.DAT", password);
  EXPECT_TRUE(scratch_.Read("a/BIG.DAT") == scrambled);
  filecrpt::ScrambleFile("A:\\BIG.DAT", password);
  EXPECT_TRUE(scratch_.Read("a/BIG.DAT") == original);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(A())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BIG.DAT", "OTHER.DAT"}));
  EXPECT_EQ(scratch_.Read("a/OTHER.DAT"), "other");
}

// The record of a stopped run belongs to the diskette it was made on, whatever letter holds
// it: another program with another diskette (a folder of the same name) under A: scrambles
// its own file in place there without taking or dropping it, and the first diskette, now
// under B: as well, is finished from its offset under either letter.
TEST_F(ScrambleInPlace, AStoppedRunsRecordBelongsToItsDisketteNotToTheLetter) {
  const std::string password = "Se cret";
  const std::string original = Bytes(250000, 9), other = Bytes(250000, 3);
  const std::string scrambled = ScrambledByTheRule(original, password);
  const std::size_t block = static_cast<std::size_t>(filecrpt::BlockLength(250000, 7));
  const std::size_t offset = 10 * block;
  scratch_.Write("a/BIG.DAT", scrambled.substr(0, offset) + original.substr(offset));
  scratch_.Write("a/BESIDE.TXT", "beside");
  ASSERT_TRUE(dos::SaveInPlaceRecord(
      {"A:\\BIG.DAT", 250000, static_cast<std::int64_t>(offset), dos::BlockHash(original.data() + offset, block)}));
  scratch_.MakeDir("second");
  scratch_.Write("second/BIG.DAT", other);
  platform::drives::ConfigureDrives({{filestest::kDriveC, scratch_ / "c", false, ""}, {filestest::kDriveA, scratch_ / "second", false, "360K"}});
  std::int64_t reached = 0, length = 0;
  EXPECT_FALSE(filecrpt::InterruptedInPlace("A:\\BIG.DAT", reached, length));
  filecrpt::ScrambleFile("A:\\BIG.DAT", password);
  EXPECT_TRUE(scratch_.Read("second/BIG.DAT") == ScrambledByTheRule(other, password));
  platform::drives::ConfigureDrives({{filestest::kDriveC, scratch_ / "c", false, ""},
                                     {filestest::kDriveA, scratch_ / "a", false, "360K"},
                                     {filestest::kDriveB, scratch_ / "a", false, "360K"}});
  for (const char* letter : {"A:", "B:"}) {
    SCOPED_TRACE(letter);
    ASSERT_TRUE(filecrpt::InterruptedInPlace(std::string(letter) + "\\BIG.DAT", reached, length));
    EXPECT_EQ(reached, static_cast<std::int64_t>(offset));
  }
  filecrpt::ScrambleFile("B:\\BIG.DAT", password);
  EXPECT_TRUE(scratch_.Read("a/BIG.DAT") == scrambled);
  EXPECT_EQ(scratch_.Read("a/BESIDE.TXT"), "beside");
  EXPECT_FALSE(filecrpt::InterruptedInPlace("A:\\BIG.DAT", reached, length));
  EXPECT_TRUE(std::filesystem::is_empty(scratch_ / "state/dosutil"));
}

}  // namespace
