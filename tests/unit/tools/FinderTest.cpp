#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileSearch.h"
#include "Finder.h"
#include "ResultPages.h"
#include "platform/drives/DriveMap.h"
#include "platform/interp/CommandInterpreter.h"
#include "platform/interp/ProgramTable.h"
#include "platform/kernel/DosKernel.h"
#include "platform/kernel/CommandTail.h"
#include "platform/pc/Backend.h"
#include "platform/pc/KeyboardBuffer.h"
#include "rt/RunTimeErrors.h"
#include "support/ScreenProbe.h"
#include "support/TestSupport.h"
#include "ui/Mouse.h"

namespace {

namespace fs = std::filesystem;
using uitest::PressExtended;
using uitest::PressKey;
using uitest::Step;

constexpr char kEnter = '\r', kEsc = '\x1B';
constexpr std::uint8_t kDown = 80, kPageDown = 81;

class FinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.Write("c/ZOLT/CONFIG.IFO", "\"C:\",\"ZOLT\",\"COLOR\",\"0\"\r\n");
    scratch_.Write("c/DOCS/REPORT.TXT", "twelve bytes");
    // The host name is in lower case, so that the DOS name NOTES.TXT and the host's own name can
    // be told apart in the details.
    scratch_.Write("c/DOCS/OLD/notes.txt", "n");
    scratch_.Write("c/DOCS/PLAN.DOC", "plan");
    // 1234 bytes is large enough for the size column to need a thousands separator.
    scratch_.Write("a/README.TXT", std::string(1234, 'r'));
    Map();
    platform::kernel::SetModuleCommandLine("ZU");
    uitest::ClearScreen();
  }
  void TearDown() override {
    platform::ShutdownBackend();
    platform::drives::ConfigureDrives({});
    platform::keyboard::Clear();
    rt::SetErrorHandler(nullptr);
    ui::MousePresent = 0;
  }
  void Map() {
    // The directory for D: is never created, so the drive is mapped but not ready.
    platform::drives::ConfigureDrives(
        {{0, scratch_ / "a", false, "1.44M"}, {2, scratch_ / "c", false, {}}, {3, scratch_ / "gone", false, "360K"}});
    platform::drives::SetCurrentDirectoryOf(2, "ZOLT");
  }
  // Runs the finder on the keys; its status. False in ranOut when it waited for more.
  int Run(std::deque<Step> steps, bool* ranOut = nullptr) {
    auto backend = std::make_unique<uitest::ScriptedInput>(std::move(steps), true);
    // The handle to the flag is fetched before the back end is moved into the platform; the local
    // pointer is null after that.
    auto out = backend->ranOut();
    platform::InstallBackend(std::move(backend));
    const int status = tormelik::FinderMain();
    if (ranOut) *ranOut = *out;
    return status;
  }
  static std::deque<Step> Type(const std::string& text) {
    std::deque<Step> steps;
    for (char c : text) steps.push_back(PressKey(c));
    return steps;
  }
  static std::deque<Step> Join(std::initializer_list<std::deque<Step>> parts) {
    std::deque<Step> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }
  // The list rows (4-21) as texts, trailing blanks dropped, up to the first empty one.
  static std::vector<std::string> ListedLines() {
    std::vector<std::string> lines;
    for (int row = 4; row <= 21; ++row) {
      std::string text = uitest::Chars(row, 3, 76);
      // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text
      // is erased and the empty row ends the list.
      text.erase(text.find_last_not_of(' ') + 1);
      if (text.empty()) break;
      lines.push_back(text);
    }
    return lines;
  }
  testsupport::ScratchDir scratch_;
};

TEST_F(FinderTest, ASpecIsFoundOnEveryReadyDriveWithPathsSizesAndDates) {
  std::vector<std::string> lines;
  std::string title, skipped;
  int highlight = 0;
  // Starting from true makes the later check meaningful: it passes only if Run has written false,
  // which means the finder ended before the steps did.
  bool ranOut = true;
  // The first Enter accepts the spec and the second takes the first entry of the drive menu, which
  // searches all drives.
  const int status = Run(Join({Type("*.txt"), {PressKey(kEnter), PressKey(kEnter)},
                               {uitest::Look([&] {
                                 lines = ListedLines();
                                 title = uitest::Chars(1, 2, 60);
                                 skipped = uitest::Chars(23, 2, 22);
                                 highlight = uitest::Attr(4, 3);
                               })},
                               {PressKey(kEsc)}}),
                         &ranOut);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(ranOut);
  // A: gives one file and C: two, with the match in DOCS ahead of the one in its subdirectory OLD.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 14), "A:\\README.TXT ");
  EXPECT_NE(lines[0].find("      1,234  "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].substr(0, 18), "C:\\DOCS\\REPORT.TXT");
  EXPECT_NE(lines[1].find("         12  "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].substr(0, 21), "C:\\DOCS\\OLD\\NOTES.TXT");
  EXPECT_EQ(highlight, 0x70);
  EXPECT_NE(title.find("3 files found"), std::string::npos) << title;
  EXPECT_EQ(skipped, "Not ready, skipped: D:");
  // Every path shown is one the kernel finds.
  for (const std::string& line : lines) {
    platform::kernel::FindData found;
    EXPECT_EQ(platform::kernel::FindFirst(line.substr(0, line.find(' ')), 0x06, found), 0) << line;
  }
}

// A size of a gigabyte and more (a file on a host folder; 2 GiB and more shows as
// 2,147,483,647) is wider than the size column: it takes the room from the path's, so the
// line keeps its 76 columns inside the frame, the sizes end in one column and the dates
// keep theirs; a path too long for the narrower field is cut in the middle, as always.
TEST_F(FinderTest, AGigabyteSizeTakesItsRoomFromThePathNotTheFrame) {
  const std::string deep = "c/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/";
  scratch_.Write(deep + "HUGE.DAT", "");
  scratch_.Write(deep + "SMALL.DAT", std::string(99, 's'));
  scratch_.Write("c/BIG/GIGA.DAT", "");
  scratch_.Write("c/BIG/JUST.DAT", "");
  fs::resize_file(scratch_ / (deep + "HUGE.DAT"), std::uintmax_t{3} << 30);
  fs::resize_file(scratch_ / "c/BIG/GIGA.DAT", 1000000000);
  fs::resize_file(scratch_ / "c/BIG/JUST.DAT", 999999999);
  const std::map<std::string, std::string> expected = {
      {"HUGE.DAT", "C:\\...A\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\HUGE.DAT 2,147,483,647  "},
      {"SMALL.DAT", "C:\\...AA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\SMALL.DAT          99  "},
      {"GIGA.DAT", "C:\\BIG\\GIGA.DAT" + std::string(37, ' ') + " 1,000,000,000  "},
      {"JUST.DAT", "C:\\BIG\\JUST.DAT" + std::string(39, ' ') + " 999,999,999  "},
  };
  std::map<std::string, std::string> shown, dates, edges;
  Run(Join({Type("*.dat"), {PressKey(kEnter), PressKey(kDown), PressKey(kDown), PressKey(kEnter)},
            {uitest::Look([&] {
              for (int row = 4; row <= 21; ++row) {
                const std::string line = uitest::Chars(row, 3, 68);
                for (const auto& [name, text] : expected)
                  if (line.find("\\" + name) != std::string::npos) {
                    shown[name] = line;
                    dates[name] = uitest::Chars(row, 71, 8);
                    edges[name] = uitest::Chars(row, 1, 2) + uitest::Chars(row, 79, 2);
                  }
              }
            })},
            {PressKey(kEsc)}}));
  for (const auto& [name, text] : expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(shown[name], text);
    ASSERT_EQ(dates[name].size(), 8u);
    EXPECT_EQ(dates[name][2], '-');
    EXPECT_EQ(dates[name][5], '-');
    EXPECT_EQ(edges[name], "\xBA  \xBA") << "the frame's sides and the blanks inside them";
  }
}

TEST_F(FinderTest, OneDriveCanBePickedAndNoMatchIsSaid) {
  std::vector<std::string> lines;
  // One Down moves the drive menu from all drives to A:, where no DOC file exists.
  Run(Join({Type("*.doc"), {PressKey(kEnter), PressExtended(kDown), PressKey(kEnter)},
            {uitest::Look([&] { lines = ListedLines(); })}, {PressKey(kEsc)}}));
  EXPECT_EQ(lines, std::vector<std::string>{"No file matches *.DOC"});  // A: only: PLAN.DOC is on C:
}

TEST_F(FinderTest, ABadSpecBeepsAndIsAskedForAgain) {
  std::string field;
  Run(Join({Type("a.b.c"), {PressKey(kEnter)}, {uitest::Look([&] { field = uitest::Chars(6, 31, 5); })},
            {PressKey(kEsc)}}));
  EXPECT_EQ(field, "A.B.C");  // still on the pattern box, the text kept for mending
}

// A pattern that is not a file name says why on the pattern box, in place of the wildcard hint,
// with the text kept for mending; the box stays as it was around it.
TEST_F(FinderTest, ABadSpecSaysWhatIsWrongWithIt) {
  struct Case {
    const char* typed;
    const char* why;
  } cases[] = {
      {"", "Type a name to look for, such as *.TXT."},
      {".txt", "A name comes before the dot."},
      {"abcdefghi", "At most 8 characters before the dot."},
      {"a.b.c", "A name has only one dot."},
      {"abc.defg", "At most 3 characters after the dot."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    uitest::ClearScreen();
    std::string said, field, frame, help;
    int attr = 0;
    Run(Join({Type(c.typed), {PressKey(kEnter)}, {uitest::Look([&] {
                // The hint row inside the box is 47 cells wide, columns 17 to 63, between frame
                // characters at 16 and 64. The message must fill all of it, two blanks plus 45
                // cells, or remains of the wildcard hint would show behind a short text.
                said = uitest::Chars(7, 17, 47);
                attr = uitest::Attr(7, 19);
                field = uitest::Chars(6, 31, static_cast<int>(std::string(c.typed).size()));
                frame = uitest::Chars(7, 16, 1) + uitest::Chars(7, 64, 1);
                help = uitest::Chars(8, 19, 8);
              })},
              {PressKey(kEsc)}}));
    const std::string why = c.why;
    EXPECT_EQ(said, "  " + why + std::string(45 - why.size(), ' '));
    EXPECT_EQ(attr, 12);
    std::string upper = c.typed;
    // The cast to unsigned char is required because toupper is undefined for negative values other
    // than EOF.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(field, upper);
    EXPECT_EQ(frame, "\xBA\xBA");
    EXPECT_EQ(help, "(ENTER) ");
  }
}

// Once a mended pattern is taken, the drive menu opens under a box that shows the wildcard
// hint again, every cell of it (and of the rows around) as on a box for a first pattern;
// only the field holds the new pattern.
TEST_F(FinderTest, ARefusalGivesWayToTheHintOnceAPatternIsTaken) {
  // Rows 1-10 (the box, its shadow and the backdrop beside it; the menu takes the rows
  // below) as characters and attributes, row by row, the field left out.
  using Cells = std::vector<std::string>;
  auto take = [](Cells& cells) {
    for (int row = 1; row <= 10; ++row) {
      std::string text;
      for (int col = 1; col <= 80; ++col) {
        if (row == 6 && col >= 31 && col < 43) continue;
        text += uitest::Chars(row, col, 1) + static_cast<char>(uitest::Attr(row, col));
      }
      cells.push_back(text);
    }
  };
  Cells fresh, menuOpen;
  std::string hint, field, menuTitle;
  int hintAttr = 0, labelAttr = -1;
  Run(Join({{uitest::Look([&] { take(fresh); })},
            Type("a.b.c"),
            {PressKey(kEnter), PressKey('\b'), PressKey('\b'), PressKey('\b'), PressKey('\b'), PressKey('\b')},
            Type("*.txt"),
            {PressKey(kEnter), uitest::Look([&] {
               take(menuOpen);
               hint = uitest::Chars(7, 17, 47);
               hintAttr = uitest::Attr(7, 19);
               labelAttr = uitest::Attr(6, 19);
               field = uitest::Chars(6, 31, 6);
               menuTitle = uitest::Chars(14, 31, 20);
             })},
            {PressKey(kEsc), PressKey(kEsc)}}));
  EXPECT_EQ(hint, "  * and ? are wildcards: *.TXT, REPORT?.*      ");
  EXPECT_EQ(hintAttr, labelAttr) << "the colour of the box's other prompts";
  EXPECT_EQ(field, "*.TXT\xB2");
  EXPECT_NE(menuTitle.find("All Ready Drives"), std::string::npos) << "the drive menu is open: " << menuTitle;
  ASSERT_EQ(menuOpen.size(), fresh.size());
  for (std::size_t row = 0; row < fresh.size(); ++row) EXPECT_EQ(menuOpen[row], fresh[row]) << "row " << row + 1;
}

// (N)ew search starts from an empty field, not from the last pattern.
TEST_F(FinderTest, ANewSearchStartsWithAnEmptyField) {
  std::string field, box;
  bool ranOut = true;
  Run(Join({Type("*.bat"), {PressKey(kEnter), PressKey(kEnter), PressKey('n')}, {uitest::Look([&] {
              field = uitest::Chars(6, 31, 12);
              // The label takes columns 19 to 30 and the field 31 to 42. The other 22 cells run to
              // column 64, so the last one is the frame and the 21 before it must be blank.
              box = uitest::Chars(6, 19, 12) + uitest::Chars(6, 43, 22);
            })},
            {PressKey(kEsc)}}),
      &ranOut);
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(field, "\xB2" + std::string(11, ' ')) << "the blinking block in the first cell, then blanks";
  EXPECT_EQ(box, "File Spec:  " + std::string(21, ' ') + "\xBA");
}

// Enter on a found file shows its details over the list: DOS path, the host's own name,
// size, date and time, attributes; V shows it with the viewer, Esc goes back to the list.
TEST_F(FinderTest, EnterShowsAFilesDetailsAndVViewsIt) {
  const std::string record = scratch_ / "viewed.txt";
  // The viewer is replaced by a program that records its arguments. It learns the file to write
  // from the environment it inherits, so the variable has to be set before the run.
  setenv("ARGV_RECORDER_FILE", record.c_str(), 1);
  platform::SetProgram("POVILARN", ARGV_RECORDER);
  std::vector<std::string> details, afterView, list;
  std::string title, keys, below, hint;
  int highlight = 0;
  const auto rows = [](int from, int to) {
    std::vector<std::string> texts;
    for (int row = from; row <= to; ++row) texts.push_back(uitest::Chars(row, 6, 70));
    return texts;
  };
  bool ranOut = true;
  // Two Downs reach the third match and Enter opens its details. The x must leave them as they
  // are, v starts the viewer, the first Esc closes only the details and the second leaves the
  // finder.
  Run(Join({Type("*.txt"), {PressKey(kEnter), PressKey(kEnter)},
            {uitest::Look([&] { list = ListedLines(); })},
            {PressExtended(kDown), PressExtended(kDown), PressKey(kEnter)},
            {uitest::Look([&] {
              details = rows(7, 17);
              title = uitest::Chars(8, 9, 12);
              keys = uitest::Chars(16, 9, 30);
              below = uitest::Chars(18, 3, 3);
            })},
            {PressKey('x'), PressKey('v')},
            {uitest::Look([&] { afterView = rows(7, 17); })},
            {PressKey(kEsc)},
            {uitest::Look([&] {
              list = ListedLines();
              highlight = uitest::Attr(6, 3);
              hint = uitest::Chars(23, 64, 15);
            })},
            {PressKey(kEsc)}}),
      &ranOut);
  // The override and the variable are removed before the checks, since a failing ASSERT returns at
  // once and would leave them to later tests.
  platform::ClearProgramOverrides();
  unsetenv("ARGV_RECORDER_FILE");
  EXPECT_FALSE(ranOut);
  // Rows 7 to 17 make eleven texts, so details[3] is screen row 10. Each text is 70 cells wide:
  // two frame characters around 68 cells.
  ASSERT_EQ(details.size(), 11u);
  EXPECT_EQ(details[0], "\xC9" + std::string(68, '\xCD') + "\xBB");
  EXPECT_EQ(title, "File Details");
  EXPECT_EQ(details[3].substr(0, 38), "\xBA  DOS path:    C:\\DOCS\\OLD\\NOTES.TXT ");
  EXPECT_EQ(details[4].substr(0, 26), "\xBA  Host name:   notes.txt ");
  EXPECT_EQ(details[5].substr(0, 23), "\xBA  Size:        1 byte ");
  EXPECT_EQ(details[6].substr(0, 16), "\xBA  Date:        ");
  EXPECT_EQ(details[7].substr(0, 20), "\xBA  Attributes:  A   ");
  EXPECT_EQ(details[10], "\xC8" + std::string(68, '\xCD') + "\xBC");
  EXPECT_EQ(keys, "(V) View   (ESC) Back to the l");
  EXPECT_EQ(afterView, details) << "the details are shown again after the viewer";
  std::ifstream in(record);
  std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The viewer is given the host path with its lower-case name, not the DOS path shown on the
  // screen.
  EXPECT_NE(recorded.find("arg " + scratch_ / "c/DOCS/OLD/notes.txt"), std::string::npos) << recorded;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].substr(0, 21), "C:\\DOCS\\OLD\\NOTES.TXT");
  EXPECT_EQ(highlight, 0x70) << "back on the list with the same line highlighted";
  EXPECT_EQ(hint, "(ENTER) Details");
}

TEST_F(FinderTest, PagesHoldEighteenLinesAndPageDownMovesToTheNext) {
  // The names run from F100 to F139, three digits each. The 40 files fill pages of 18, 18 and 4
  // lines, so page 2 of 3 starts with F118.
  for (int i = 0; i < 40; ++i) scratch_.Write("a/F" + std::to_string(100 + i) + ".DAT", "x");
  std::vector<std::string> first, second;
  std::string page;
  Run(Join({Type("F*.DAT"), {PressKey(kEnter), PressExtended(kDown), PressKey(kEnter)},
            {uitest::Look([&] { first = ListedLines(); })}, {PressExtended(kPageDown)},
            {uitest::Look([&] {
              second = ListedLines();
              page = uitest::Chars(24, 69, 11);
            })},
            {PressKey(kEsc)}}));
  ASSERT_EQ(first.size(), 18u);
  EXPECT_EQ(first.front().substr(0, 11), "A:\\F100.DAT");
  ASSERT_EQ(second.size(), 18u);
  EXPECT_EQ(second.front().substr(0, 11), "A:\\F118.DAT");
  EXPECT_EQ(page, "Page 2 of 3");
}

TEST_F(FinderTest, AClickOnALineHighlightsItAndOneOnEscQuits) {
  int second = 0, first = 0;
  bool ranOut = true;
  // The drive menu reads the mouse once after its Enter: a read that finds nothing new.
  Run(Join({Type("*.txt"), {PressKey(kEnter), PressKey(kEnter), uitest::MouseStill()},
            {uitest::Mouse(5, 30, 1), uitest::Mouse(5, 30, 0)},
            {uitest::Look([&] {
              second = uitest::Attr(5, 3);
              first = uitest::Attr(4, 3);
            })},
            {uitest::Mouse(24, 4, 1), uitest::Mouse(24, 4, 0)}}),
      &ranOut);
  // The highlight starts on row 4; after the click row 5 has it and row 4 is back to the normal
  // colour.
  EXPECT_EQ(second, 0x70);
  EXPECT_EQ(first, 0x07);
  EXPECT_FALSE(ranOut);  // the click on (ESC) Quit ended it
}

TEST_F(FinderTest, WithoutTheLaunchTagItRefusesToRun) {
  platform::kernel::SetModuleCommandLine("");
  // No steps are given, as the refusal must come before the finder asks for any input.
  EXPECT_EQ(Run({}), 1);
  EXPECT_EQ(uitest::Chars(1, 1, 64), "This module can only be used as part of quorvane ZOLT (TM) V5.1 ");
}

TEST_F(FinderTest, EscDuringTheSearchStopsItAndKeepsWhatWasFound) {
  // The search is called without the finder's screens around it. The Esc is already waiting when
  // it starts, so it stops before a single match is collected, although *.* would match files on
  // both drives.
  platform::InstallBackend(std::make_unique<uitest::ScriptedInput>(std::deque<Step>{PressKey(kEsc)}));
  const tormelik::SearchOutcome outcome = tormelik::SearchDrives("*.*", {0, 2});
  EXPECT_TRUE(outcome.stopped);
  EXPECT_TRUE(outcome.matches.empty());
}

// A progress that stops after a number of directories.
class StopAfter final : public tormelik::SearchProgress {
 public:
  explicit StopAfter(int directories) : left_(directories) {}
  bool Entering(const std::string& directory, std::size_t) override {
    seen.push_back(directory);
    // The count is tested first and lowered afterwards: with 2, the first and second directories
    // are let in and the third is refused. The refused one is recorded in seen as well.
    return left_-- > 0;
  }
  std::vector<std::string> seen;

 private:
  int left_;
};

TEST_F(FinderTest, ASearchStoppedHalfWayKeepsTheMatchesOfTheDirectoriesItRead) {
  tormelik::MatchList matches;
  StopAfter progress(2);  // the root and DOCS, then no more
  EXPECT_EQ(tormelik::SearchDrive(2, "*.TXT", matches, progress), tormelik::DriveSearch::kStopped);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].path, "C:\\DOCS\\REPORT.TXT");
  EXPECT_EQ(matches[0].size, 12u);
}

// The paths of a whole search and of one stopped on the way: files in the root, deep down,
// and in two directories of one name under different parents, in the walk's order.
TEST_F(FinderTest, EveryMatchHasTheFullPathOfItsOwnDirectory) {
  scratch_.Write("c/ROOT.TXT", "root");
  scratch_.Write("c/X/SAME/ONE.TXT", "1");
  scratch_.Write("c/X/SAME/DEEP/ER/AND/DEEPER/LAST.TXT", "last");
  scratch_.Write("c/Y/SAME/TWO.TXT", "22");
  const std::vector<std::string> walked = {"C:\\ROOT.TXT",
                                           "C:\\DOCS\\REPORT.TXT",
                                           "C:\\DOCS\\OLD\\NOTES.TXT",
                                           "C:\\X\\SAME\\ONE.TXT",
                                           "C:\\X\\SAME\\DEEP\\ER\\AND\\DEEPER\\LAST.TXT",
                                           "C:\\Y\\SAME\\TWO.TXT"};
  const std::uint32_t sizes[] = {4, 12, 1, 1, 4, 2};
  struct Case {
    int directories;  // read before the stop
    std::size_t found;
  };
  // C:\, DOCS, DOCS\OLD, X, X\SAME, then X\SAME\DEEP...; all of them.
  for (const Case c : {Case{5, 4}, Case{1000, 6}}) {
    tormelik::MatchList matches;
    StopAfter progress(c.directories);
    const tormelik::DriveSearch result = tormelik::SearchDrive(2, "*.TXT", matches, progress);
    EXPECT_EQ(result, c.found == walked.size() ? tormelik::DriveSearch::kSearched : tormelik::DriveSearch::kStopped);
    ASSERT_EQ(matches.size(), c.found) << c.directories;
    for (std::size_t i = 0; i < c.found; ++i) {
      EXPECT_EQ(matches[i].path, walked[i]) << c.directories;
      EXPECT_EQ(matches[i].size, sizes[i]) << walked[i];
      platform::kernel::FindData found;
      EXPECT_EQ(platform::kernel::FindFirst(matches[i].path, 0x06, found), 0) << walked[i];
    }
  }
}

TEST_F(FinderTest, ALinkBackToAnAncestorIsSearchedButNotEntered) {
  fs::create_directory_symlink("..", scratch_ / "c/DOCS/OLD/UP");
  tormelik::MatchList matches;
  StopAfter progress(1000);
  EXPECT_EQ(tormelik::SearchDrive(2, "REPORT.TXT", matches, progress), tormelik::DriveSearch::kSearched);
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < matches.size(); ++i) paths.push_back(matches[i].path);
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\DOCS\\REPORT.TXT", "C:\\DOCS\\OLD\\UP\\REPORT.TXT"}));
  EXPECT_LT(progress.seen.size(), 10u);
}

TEST_F(FinderTest, ANotReadyDriveIsReportedAsSuch) {
  tormelik::MatchList matches;
  StopAfter progress(1000);
  EXPECT_EQ(tormelik::SearchDrive(3, "*.*", matches, progress), tormelik::DriveSearch::kNotReady);
  EXPECT_TRUE(matches.empty());
}

TEST(FinderPattern, NamesWithWildcardsOnly) {
  for (const char* good : {"*.*", "*", "REPORT?.*", "A.B", "12345678.123", "$#&.()", "*.TX?"})
    EXPECT_TRUE(tormelik::ValidPattern(good)) << good;
  for (const char* bad : {"", ".TXT", "123456789.TXT", "A.TEXT", "A.B.C", "A:B", "DIR\\A", "A B"})
    EXPECT_FALSE(tormelik::ValidPattern(bad)) << bad;
}

TEST(FinderPages, TheHighlightStaysOnItsPage) {
  // With 40 results and 18 to a page, the pages start at 0, 18 and 36, and the last holds only 36
  // to 39. Up on the first result stays at 0.
  tormelik::ResultPages pages;
  pages.count = 40;
  pages.pageSize = 18;
  pages.Up();
  EXPECT_EQ(pages.current, 0u);
  pages.PageDown();
  EXPECT_EQ(pages.current, 18u);
  EXPECT_EQ(pages.top, 18u);
  pages.PageDown();
  // From 18 the pages go to 36; the next step would reach 54 and is held at the last result, 39,
  // while the top stays at 36.
  pages.PageDown();
  EXPECT_EQ(pages.current, 39u);
  EXPECT_EQ(pages.top, 36u);
  EXPECT_EQ(pages.Page(), 3u);
  EXPECT_EQ(pages.Pages(), 3u);
  pages.Up();
  pages.Up();
  pages.Up();
  pages.Up();
  // Four steps up from 39 give 35, which lies on page 2. The top jumps back to 18, as the list
  // turns whole pages and does not scroll by lines.
  EXPECT_EQ(pages.current, 35u);
  EXPECT_EQ(pages.top, 18u);
  pages.Home();
  EXPECT_EQ(pages.top, 0u);
  pages.End();
  EXPECT_EQ(pages.current, 39u);
  // With no results the highlight must stay at 0, since the index is unsigned and one below zero
  // would wrap to a huge value. An empty list still counts as one page.
  tormelik::ResultPages none;
  none.pageSize = 18;
  none.PageDown();
  none.End();
  none.Down();
  EXPECT_EQ(none.current, 0u);
  EXPECT_EQ(none.Pages(), 1u);
}

}  // namespace
