/*
 * Pins down how DOS file searches choose entries, by name and by attribute. A name is compared as
 * eight characters plus a three-character extension, both padded with blanks, and ToEntryForm
 * shows that 11-character form directly. The attribute mask is a separate test that widens a
 * search beyond ordinary files.
 */
#include "platform/kernel/Wildcard.h"

#include <gtest/gtest.h>

#include "platform/kernel/DosKernel.h"

namespace platform::kernel {
namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(Wildcard, MatchesNameAndExtensionSeparatelyAsDosDoes) {
  const MatchCase cases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "README", true},
      {"*", "README.TXT", false},  // "*" leaves the extension blank
      {"*.", "README", true},
      {"*.TXT", "README.TXT", true},
      {"*.TXT", "README.TX", false},
      {"*.T*", "README.TX", true},
      {"A?.TXT", "A.TXT", true},  // "?" also matches the padding
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"????????.???", "X", true},
      {"R*E.TXT", "README.TXT", true},  // after "*" the rest of the part is ignored
      {"R*E.TXT", "RX.TXT", true},
      {"readme.txt", "README.TXT", true},
      {"README.TXT", "README.TX", false},
      {"LONGFILENAME.TXT", "LONGFILE.TXT", true},  // parts beyond 8 + 3 are dropped
      {"*.*", "LONGNA~1.TXT", true},
      {"LONGNA~?.TXT", "LONGNA~2.TXT", true},
      {"?", "AB", false},
      {"??", "AB", true},
      {".", ".", true},
      {"..", ".", false},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(WildcardMatches(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

TEST(Wildcard, EntryFormPadsAndFillsParts) {
  // "*" fills only the rest of its own part: "AB*" becomes AB and six "?", while the extension "C"
  // is padded with two blanks.
  const EntryForm form = ToEntryForm("AB*.C");
  EXPECT_EQ(std::string(form.begin(), form.end()), "AB??????C  ");
  // The dots of ".." are the name itself, not separators, so they stay at the front with nine
  // blanks after them.
  const EntryForm dots = ToEntryForm("..");
  EXPECT_EQ(std::string(dots.begin(), dots.end()), "..         ");
}

TEST(Wildcard, AttributeMaskAdmitsSpecialEntriesOnlyWhenAsked) {
  struct AttrCase {
    std::uint8_t entry;
    std::uint8_t mask;
    bool matches;
  };
  // Hidden, system and directory entries each need their own bit in the mask, so a hidden
  // directory needs both. Read-only and archive bits never exclude an entry, plain files match
  // whatever the mask, and a volume label is refused even with 0xFF. The mask 0x27 lacks the
  // directory bit 0x10.
  const AttrCase cases[] = {
      {kAttrArchive, 0, true},
      {kAttrReadOnly | kAttrArchive, 0, true},
      {0, kAttrDirectory, true},
      {kAttrDirectory, 0, false},
      {kAttrDirectory, kAttrDirectory, true},
      {kAttrHidden | kAttrArchive, 0, false},
      {kAttrHidden | kAttrArchive, kAttrHidden, true},
      {kAttrHidden | kAttrDirectory, kAttrDirectory, false},
      {kAttrHidden | kAttrDirectory, kAttrDirectory | kAttrHidden, true},
      {kAttrSystem, kAttrHidden, false},
      {kAttrSystem, 0x27, true},
      {kAttrDirectory, 0x27, false},
      {kAttrVolume, 0xFF, false},
  };
  for (const AttrCase& c : cases)
    EXPECT_EQ(AttributesMatch(c.entry, c.mask), c.matches) << int(c.entry) << " mask " << int(c.mask);
}

}  // namespace
}  // namespace platform::kernel
