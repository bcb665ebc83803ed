#include "platform/drives/ShortNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace platform::drives {
namespace {

std::map<std::string, std::string> ShortNamesOf(const std::vector<std::string>& hostNames) {
  DirectoryView view;
  view.Refresh(hostNames);
  std::map<std::string, std::string> names;
  view.ForEach([&](const DirectoryView::Entry& entry) { names[std::string(entry.host)] = entry.shortName; });
  return names;
}

TEST(ShortNames, OneDirectoryShownAsDosWould) {
  struct Case {
    const char* host;
    const char* shown;
  };
  const Case cases[] = {
      {"readme.txt", "README.TXT"},
      {"Makefile", "MAKEFILE"},
      {"a.b", "A.B"},
      {"longfilename.txt", "LONGFI~1.TXT"},
      {"long name.txt", "LONGNA~1.TXT"},
      {"test_tree", "TEST_T~1"},
      {"archive.tar.gz", "ARCHIV~1.GZ"},
      {"notes.text", "NOTES~1.TEX"},
      {"my file", "MYFILE~1"},
      {"a+b=c.txt", "A_B_C~1.TXT"},
      {".bashrc", "BASHRC~1"},
      {".config.d", "CONFIG~1.D"},
      {"caf\xC3\xA9.txt", "CAF\x90.TXT"},            // é has a capital in code page 437
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__~1.TXT"},  // no code page 437 form
      {"bad\xFFname", "BAD_NA~1"},                   // not UTF-8
      {"trailing.", "TRAILI~1"},
      {"x.y.z", "XY~1.Z"},
  };
  std::vector<std::string> hosts;
  for (const Case& c : cases) hosts.emplace_back(c.host);
  const auto names = ShortNamesOf(hosts);
  for (const Case& c : cases) EXPECT_EQ(names.at(c.host), c.shown) << c.host;
}

TEST(ShortNames, CaseTwinInCapitalsKeepsThePlainName) {
  auto names = ShortNamesOf({"readme.txt", "README.TXT", "ReadMe.txt"});
  EXPECT_EQ(names["README.TXT"], "README.TXT");
  EXPECT_EQ(names["ReadMe.txt"], "README~1.TXT");  // byte order hands out the tails
  EXPECT_EQ(names["readme.txt"], "README~2.TXT");
  // Without a twin in capitals, the first in byte order keeps it.
  names = ShortNamesOf({"readme.txt", "Readme.txt"});
  EXPECT_EQ(names["Readme.txt"], "README.TXT");
  EXPECT_EQ(names["readme.txt"], "README~1.TXT");
}

TEST(ShortNames, AliasNeverTakesTheNameOfARealFile) {
  auto names = ShortNamesOf({"long name.txt", "LONGNA~1.TXT", "longna~2.txt"});
  EXPECT_EQ(names["LONGNA~1.TXT"], "LONGNA~1.TXT");
  EXPECT_EQ(names["longna~2.txt"], "LONGNA~2.TXT");
  EXPECT_EQ(names["long name.txt"], "LONGNA~3.TXT");
}

TEST(ShortNames, ManyCollisionsOfOneBaseStayUniqueAndShrinkTheBase) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 1200; ++i) hosts.push_back("report number " + std::to_string(i) + ".txt");
  const auto names = ShortNamesOf(hosts);
  std::set<std::string> distinct;
  for (const auto& [host, shown] : names) {
    distinct.insert(shown);
    EXPECT_LE(shown.size(), 12u) << shown;
  }
  EXPECT_EQ(distinct.size(), hosts.size());
  EXPECT_EQ(names.at("report number 0.txt"), "REPORT~1.TXT");  // first in byte order
  EXPECT_TRUE(distinct.count("REPOR~10.TXT"));
  EXPECT_TRUE(distinct.count("REPO~100.TXT"));
  EXPECT_TRUE(distinct.count("REP~1000.TXT"));
}

// Past six digits the tail goes on in base 36, so the alias stays 8.3 and opens by its own
// name whatever the number of collisions.
TEST(ShortNames, EveryTailGivesAValidShortName) {
  const struct {
    std::uint32_t number;
    const char* alias;
  } cases[] = {
      {1, "LONGNA~1.TXT"},         {999999, "L~999999.TXT"},
      {1000000, "LON~LFLS.TXT"},   {1000001, "LON~LFLT.TXT"},
      {2176782335u, "L~ZZZZZZ.TXT"}, {2176782336u, "~1000000.TXT"},
      {4294967295u, "~1Z141Z3.TXT"},
  };
  std::set<std::string> seen;
  for (const auto& c : cases) {
    const std::string alias = AliasWithTail("LONGNAME", c.number, "TXT");
    EXPECT_EQ(alias, c.alias) << c.number;
    std::string normalized;
    EXPECT_TRUE(NormalizeDosName(alias, normalized)) << alias;
    EXPECT_EQ(normalized, alias);
    EXPECT_TRUE(seen.insert(alias).second) << alias;
  }
  std::string normalized;
  EXPECT_TRUE(NormalizeDosName(AliasWithTail("_", 4000000000u, ""), normalized));
}

TEST(ShortNames, AliasesDoNotDependOnReadOrder) {
  std::vector<std::string> hosts = {"alpha beta.txt", "alpha bravo.txt", "Alpha Beta.TXT", "alphabet soup", "x"};
  const auto first = ShortNamesOf(hosts);
  std::mt19937 shuffle(7);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(hosts.begin(), hosts.end(), shuffle);
    EXPECT_EQ(ShortNamesOf(hosts), first);
  }
}

TEST(ShortNames, OwnChangesPatchTheTableAndRetiredAliasesStayRetired) {
  DirectoryView view;
  view.Refresh({"long name.txt", "long navy.txt"});
  ASSERT_EQ(view.FindHost("long name.txt")->shortName, "LONGNA~1.TXT");
  ASSERT_EQ(view.FindHost("long navy.txt")->shortName, "LONGNA~2.TXT");
  // A rename: the old entry goes, the new name comes in as typed.
  view.Remove("long name.txt");
  EXPECT_EQ(view.Add("NEW.TXT"), "NEW.TXT");
  EXPECT_EQ(view.FindShort("LONGNA~1.TXT"), nullptr);
  // The retired alias is not handed to the next file of that base.
  EXPECT_EQ(view.Add("long nacho.txt"), "LONGNA~3.TXT");
  EXPECT_EQ(view.FindShort("LONGNA~2.TXT")->host, "long navy.txt");
}

TEST(ShortNames, OutsideChangesAreMergedAndSurvivorsKeepTheirAliases) {
  DirectoryView view;
  view.Refresh({"long name.txt", "long navy.txt", "plain.txt"});
  // Outside, "long name.txt" was deleted and two files were made.
  view.Refresh({"long navy.txt", "plain.txt", "a long name.txt", "long name.txt.bak"});
  EXPECT_EQ(view.FindHost("long navy.txt")->shortName, "LONGNA~2.TXT");
  EXPECT_EQ(view.FindHost("plain.txt")->shortName, "PLAIN.TXT");
  EXPECT_EQ(view.FindHost("a long name.txt")->shortName, "ALONGN~1.TXT");
  EXPECT_EQ(view.FindHost("long name.txt.bak")->shortName, "LONGNA~1.BAK");
  EXPECT_EQ(view.FindHost("long name.txt"), nullptr);
  // It comes back: a new alias, never the retired one.
  view.Refresh({"long navy.txt", "plain.txt", "a long name.txt", "long name.txt.bak", "long name.txt"});
  EXPECT_EQ(view.FindHost("long name.txt")->shortName, "LONGNA~3.TXT");
  EXPECT_EQ(view.size(), 5u);
}

// Names that come in with one later read take their short names as the first read of the
// same directory would give them: a valid 8.3 name keeps its own even where a long name
// beside it, earlier in byte order, would have an alias of that spelling.
TEST(ShortNames, AMergeGivesNewValidNamesTheirOwnFirst) {
  const std::vector<std::string> later = {"x", "aaaaaaaaaa.txt", "aaaaaa~1.txt"};
  DirectoryView merged;
  merged.Refresh(std::vector<std::string>{"x"});
  merged.Refresh(later);
  EXPECT_EQ(merged.FindHost("aaaaaa~1.txt")->shortName, "AAAAAA~1.TXT");
  EXPECT_EQ(merged.FindHost("aaaaaaaaaa.txt")->shortName, "AAAAAA~2.TXT");
  EXPECT_EQ(merged.FindHost("x")->shortName, "X");
  EXPECT_EQ(ShortNamesOf(later), (std::map<std::string, std::string>{
                                     {"x", "X"}, {"aaaaaaaaaa.txt", "AAAAAA~2.TXT"}, {"aaaaaa~1.txt", "AAAAAA~1.TXT"}}));
}

// A name typed through DOS is created as typed, in capitals: it shows under that name even
// where it was the alias of a file that has gone, so it can be opened, made again and
// deleted by it. Long names that come later still never get the retired alias.
TEST(ShortNames, ANameMadeAsTypedKeepsItEvenWhereAnAliasWasRetired) {
  DirectoryView view;
  view.Refresh({"long name.txt", "long navy.txt"});
  view.Remove("long name.txt");
  EXPECT_EQ(view.Add("LONGNA~1.TXT"), "LONGNA~1.TXT");
  const DirectoryView::Entry* made = view.FindShort("LONGNA~1.TXT");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->host, "LONGNA~1.TXT");
  view.Remove("LONGNA~1.TXT");
  EXPECT_EQ(view.Add("long nacho.txt"), "LONGNA~3.TXT");
  EXPECT_EQ(view.FindShort("LONGNA~2.TXT")->host, "long navy.txt");
  // In lower case it is not the name DOS made, and takes an alias.
  EXPECT_EQ(view.Add("longna~1.txt"), "LONGNA~4.TXT");
}

// Bytes that are not well-formed UTF-8 (overlong forms of ASCII included) are not letters:
// they become "_" in an alias, never the ASCII they would spell.
TEST(ShortNames, OverlongUtf8IsNotReadAsAscii) {
  const auto names = ShortNamesOf({"\xC1\xA1.txt", "a\xE0\x80\xAE" "b", "\xC0\xAE"});
  EXPECT_EQ(names.at("\xC1\xA1.txt"), "__~1.TXT");
  EXPECT_EQ(names.at("a\xE0\x80\xAE" "b"), "A___B~1");
  EXPECT_EQ(names.at("\xC0\xAE"), "__~1");
}

TEST(ShortNames, TypedNamesAreNormalizedOrRefused) {
  struct Case {
    const char* typed;
    const char* normalized;  // null: refused
  };
  const Case cases[] = {
      {"readme.txt", "README.TXT"}, {"A", "A"}, {"FOO.", "FOO"}, {"12345678.123", "12345678.123"},
      {"caf\x82.txt", "CAF\x90.TXT"}, {"123456789", nullptr}, {"A.1234", nullptr}, {"A.B.C", nullptr},
      {"", nullptr}, {".X", nullptr}, {"A*", nullptr}, {"A?B", nullptr}, {"A B", nullptr}, {"A|B", nullptr},
      {"A+B", nullptr}, {"A\x01", nullptr},
  };
  for (const Case& c : cases) {
    std::string out;
    const bool ok = NormalizeDosName(c.typed, out);
    EXPECT_EQ(ok, c.normalized != nullptr) << c.typed;
    if (ok && c.normalized) {
      EXPECT_EQ(out, c.normalized) << c.typed;
    }
  }
  EXPECT_EQ(HostNameForDosName("caf\x82.txt"), "CAF\xC3\x89.TXT");
}

// DOS's upper-case table for code page 437, written out from the code page chart: each
// small letter to its capital where the page has one, else to the plain capital.
TEST(ShortNames, AccentedLettersGoToCapitalsThroughTheCodePage) {
  const struct {
    std::uint8_t small, capital;
  } table[] = {
      {0x80, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'},  {0x84, 0x8E}, {0x85, 'A'},  {0x86, 0x8F},
      {0x87, 0x80}, {0x88, 'E'},  {0x89, 'E'},  {0x8A, 'E'},  {0x8B, 'I'},  {0x8C, 'I'},  {0x8D, 'I'},
      {0x8E, 0x8E}, {0x8F, 0x8F}, {0x90, 0x90}, {0x91, 0x92}, {0x92, 0x92}, {0x93, 'O'},  {0x94, 0x99},
      {0x95, 'O'},  {0x96, 'U'},  {0x97, 'U'},  {0x98, 'Y'},  {0x99, 0x99}, {0x9A, 0x9A}, {0x9B, 0x9B},
      {0x9F, 0x9F}, {0xA0, 'A'},  {0xA1, 'I'},  {0xA2, 'O'},  {0xA3, 'U'},  {0xA4, 0xA5}, {0xA5, 0xA5},
      {0xA6, 0xA6}, {0xE1, 0xE1}, {0xE0, 0xE0}, {'a', 'A'},   {'z', 'Z'},   {'~', '~'},   {'A', 'A'},
  };
  for (const auto& row : table) {
    const std::string small(1, static_cast<char>(row.small));
    EXPECT_EQ(UpperDosName(small), std::string(1, static_cast<char>(row.capital))) << std::hex << int(row.small);
  }
  // Host names take the same capitals; names of plain ASCII keep theirs.
  const auto names = ShortNamesOf({"na\xC3\xAFve.txt", "\xC3\xA2ge \xC3\xA0 \xC3\xBFork.doc", "d\xC3\xA9j\xC3\xA0 vu",
                                   "se\xC3\xB1or.txt", "plain.txt", "long plain name.txt"});
  EXPECT_EQ(names.at("na\xC3\xAFve.txt"), "NAIVE.TXT");
  EXPECT_EQ(names.at("\xC3\xA2ge \xC3\xA0 \xC3\xBFork.doc"), "AGEAYO~1.DOC");
  EXPECT_EQ(names.at("d\xC3\xA9j\xC3\xA0 vu"), "D\x90JAVU~1");
  EXPECT_EQ(names.at("se\xC3\xB1or.txt"), "SE\xA5OR.TXT");
  EXPECT_EQ(names.at("plain.txt"), "PLAIN.TXT");
  EXPECT_EQ(names.at("long plain name.txt"), "LONGPL~1.TXT");
  // A typed name in code page 437 is upper-cased the same way.
  std::string typed;
  ASSERT_TRUE(NormalizeDosName("na\x8Bve.txt", typed));
  EXPECT_EQ(typed, "NAIVE.TXT");
}

}  // namespace
}  // namespace platform::drives
