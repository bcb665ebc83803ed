// The plain number format and the picture format, in one table. A case without a picture
// is the plain format of its one value.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rt/Format.h"

namespace {

using rt::PictureValue;
using V = std::vector<PictureValue>;

struct FormatCase {
  const char* picture;  // nullptr: the plain number format
  V values;
  std::string expected;
};

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

const char* const kTotals = "###        #########,        ###         #########,        #########,";
const char* const kEntryWithExt = "\\       \\\\  \\ ######  \\\\-\\\\-\\\\   ##:##:##   &";
const char* const kEntryNoExt = "\\       \\     ######  \\\\-\\\\-\\\\   ##:##:##   &";

const std::vector<FormatCase>& Cases() {
  static const std::vector<FormatCase> cases = {
      // Plain numbers: a blank for the sign of positive numbers and zero, one blank after.
      {nullptr, V{std::int64_t{5}}, " 5 "},
      {nullptr, V{std::int64_t{0}}, " 0 "},
      {nullptr, V{std::int64_t{-5}}, "-5 "},
      {nullptr, V{std::int64_t{1234567}}, " 1234567 "},
      {nullptr, V{1.5}, " 1.5 "},
      {nullptr, V{0.25}, " .25 "},
      {nullptr, V{-0.5}, "-.5 "},
      {nullptr, V{16777216.0}, " 16777216 "},

      // Digit positions: right-aligned, zero shows one digit, the minus takes a position.
      {"###", V{std::int64_t{5}}, "  5"},
      {"###", V{std::int64_t{0}}, "  0"},
      {"###", V{std::int64_t{-5}}, " -5"},
      {"###", V{std::int64_t{-99}}, "-99"},
      {"###", V{12.6}, " 13"},
      {"##.##", V{3.14159}, " 3.14"},
      {".##", V{0.5}, ".50"},
      {"###", V{2.5}, "  3"},  // halves round away from zero
      {"###", V{-2.5}, " -3"},
      {"#.#", V{0.25}, "0.3"},
      {"##.##", V{-0.001}, " 0.00"},  // no minus for a value that rounds to zero
      // Too wide: printed whole with "%" before it.
      {"###", V{std::int64_t{1234}}, "%1234"},
      {"###", V{std::int64_t{-100}}, "%-100"},
      {"######", V{std::int64_t{1000000}}, "%1000000"},
      {"###", V{1e20}, "%100000000000000000000"},
      {"#,###.#", V{-1e20}, "%-100,000,000,000,000,000,000.0"},

      // Thousands: a comma before the point asks for separators and counts as a position.
      {"#,###", V{std::int64_t{1234}}, "1,234"},
      {"#,###", V{std::int64_t{999}}, "  999"},
      {"#,###", V{std::int64_t{12345}}, "%12,345"},
      {"###,###,###", V{std::int64_t{1234567}}, "  1,234,567"},
      {"###,###,###", V{std::int64_t{999}}, "        999"},
      {"###,###", V{std::int64_t{-1234}}, " -1,234"},
      {"#,###,###", V{std::int64_t{-1234567}}, "%-1,234,567"},
      {"#########,", V{std::int64_t{15360}}, "    15,360"},
      {"##########, Bytes", V{std::int64_t{1457664}}, "  1,457,664 Bytes"},
      {"##########, Bytes", V{std::int64_t{0}}, Blanks(10) + "0 Bytes"},
      {"##########, Bytes", V{std::int64_t{104857600}}, "104,857,600 Bytes"},
      {"##########, Bytes", V{std::int64_t{2147418112}}, "%2,147,418,112 Bytes"},
      {"##########, Bytes", V{21309440.0}, " 21,309,440 Bytes"},

      // The pictures of the totals and the copy screens.
      {kTotals, V{std::int64_t{3}, 12345.0, std::int64_t{1}, 100.0, 12245.0},
       "  3" + Blanks(8) + "    12,345" + Blanks(8) + "  1" + Blanks(9) + "       100" + Blanks(8) + "    12,245"},
      {kTotals, V{std::int64_t{500}, 0.0, std::int64_t{0}, 0.0, 0.0},
       "500" + Blanks(8) + Blanks(9) + "0" + Blanks(8) + "  0" + Blanks(9) + Blanks(9) + "0" + Blanks(8) + Blanks(9) + "0"},
      {"Bytes Marked: #########,         Bytes Free: #########,", V{1500000.0, std::int64_t{362496}},
       "Bytes Marked:  1,500,000         Bytes Free:    362,496"},
      {"Bytes marked: #########, is greater than available disk space of: #########,",
       V{std::int64_t{1500000}, std::int64_t{1213952}},
       "Bytes marked:  1,500,000 is greater than available disk space of:  1,213,952"},

      // Text fields: as wide as both backslashes and the blanks between; cut or padded.
      {"\\  \\", V{std::string("ABCDEFG")}, "ABCD"},
      {"\\  \\", V{std::string("AB")}, "AB  "},
      {"\\\\", V{std::string("XYZ")}, "XY"},
      {"[\\  \\]", V{std::string("")}, "[    ]"},
      // "&" prints the whole text.
      {"[&]", V{std::string("hello world")}, "[hello world]"},
      // A backslash without a closing one is only a character.
      {"C:\\ ###", V{std::int64_t{5}}, "C:\\   5"},

      // The file list's entry lines, with and without an extension.
      {kEntryWithExt,
       V{std::string("README"), std::string("TXT"), std::int64_t{1234}, std::string(" 5"), std::string("12"),
         std::string("05"), std::int64_t{9}, std::int64_t{5}, std::int64_t{7}, std::string("A")},
       "README   TXT    1234   5-12-05    9: 5: 7   A"},
      {kEntryWithExt,
       V{std::string("LONGNAME"), std::string("EXE"), std::int64_t{999999}, std::string("11"), std::string("30"),
         std::string("99"), std::int64_t{23}, std::int64_t{59}, std::int64_t{0}, std::string("RHSA")},
       "LONGNAME EXE  999999  11-30-99   23:59: 0   RHSA"},
      {kEntryNoExt,
       V{std::string("README"), std::int64_t{1000000}, std::string(" 1"), std::string(" 2"), std::string("07"),
         std::int64_t{0}, std::int64_t{0}, std::int64_t{0}, std::string("")},
       "README        %1000000   1- 2-07    0: 0: 0   "},

      // Values run out: the text up to the next field is printed, then it stops.
      {"# and #", V{std::int64_t{5}}, "5 and "},
      // More values than fields: the picture again from its start.
      {"## ", V{std::int64_t{1}, std::int64_t{2}, std::int64_t{3}}, " 1  2  3 "},
      // No field at all: the picture as it is.
      {"Copied OK....", V{}, "Copied OK...."},
  };
  return cases;
}

TEST(Format, PlainAndPictureTable) {
  for (const FormatCase& c : Cases()) {
    const std::string got = c.picture ? rt::Picture(c.picture, c.values)
                            : std::holds_alternative<double>(c.values[0])
                                ? rt::PlainNumber(std::get<double>(c.values[0]))
                                : rt::PlainNumber(std::get<std::int64_t>(c.values[0]));
    EXPECT_EQ(got, c.expected) << "picture \"" << (c.picture ? c.picture : "(plain)") << "\"";
  }
}

TEST(Format, SingleValueFormsMatchTheListForm) {
  EXPECT_EQ(rt::Picture("##########, Bytes", std::int64_t{362496}), "    362,496 Bytes");
  EXPECT_EQ(rt::Picture("######", 1234), "  1234");
  EXPECT_EQ(rt::Picture("###", 2.7), "  3");  // a real is rounded, not cut
  EXPECT_EQ(rt::Picture("  \\" + std::string(58, ' ') + "\\", std::string_view("C:\\DOCS\\A.TXT")),
            "  C:\\DOCS\\A.TXT" + Blanks(60 - 13));
}

}  // namespace
