// FILECRPT: the key, the block rule and scrambling files in place.

#include <gtest/gtest.h>

#include <string>

#include "FilesFixture.h"
#include "files/FILECRPT.h"

namespace {

using filestest::FileDrives;

// Pseudo-random bytes, the same for the same seed.
std::string Bytes(std::size_t n, unsigned seed) {
  std::string out(n, '\0');
  for (auto& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return out;
}

// The scramble written the plain way, one block at a time: the file cut into blocks of
// BlockLength bytes (the last one shorter), each XORed with the key from its first byte.
std::string ReferenceScramble(std::string data, const std::string& password) {
  const std::string key = filecrpt::KeyForPassword(password);
  const auto block = static_cast<std::size_t>(filecrpt::BlockLength(static_cast<std::int64_t>(data.size()),
                                                                      static_cast<std::int64_t>(key.size())));
  for (std::size_t start = 0; start < data.size(); start += block) {
    std::string piece = data.substr(start, block);
    filecrpt::XorWithKey(piece, key);
    data.replace(start, piece.size(), piece);
  }
  return data;
}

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
    EXPECT_EQ(once, ReferenceScramble(original, password)) << "length " << n;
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

}  // namespace
