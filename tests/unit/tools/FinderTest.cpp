#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FileSearch.h"
#include "Finder.h"
#include "ResultPages.h"
#include "platform/drives/DriveMap.h"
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
    scratch_.Write("c/DOCS/OLD/notes.txt", "n");
    scratch_.Write("c/DOCS/PLAN.DOC", "plan");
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
    platform::drives::ConfigureDrives(
        {{0, scratch_ / "a", false, "1.44M"}, {2, scratch_ / "c", false, {}}, {3, scratch_ / "gone", false, "360K"}});
    platform::drives::SetCurrentDirectoryOf(2, "ZOLT");
  }
  // Runs the finder on the keys; its status. False in ranOut when it waited for more.
  int Run(std::deque<Step> steps, bool* ranOut = nullptr) {
    auto backend = std::make_unique<uitest::ScriptedInput>(std::move(steps), true);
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
  bool ranOut = true;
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

TEST_F(FinderTest, OneDriveCanBePickedAndNoMatchIsSaid) {
  std::vector<std::string> lines;
  Run(Join({Type("*.doc"), {PressKey(kEnter), PressExtended(kDown), PressKey(kEnter)},
            {uitest::Look([&] { lines = ListedLines(); })}, {PressKey(kEsc)}}));
  EXPECT_EQ(lines, std::vector<std::string>{"No file matches *.DOC"});  // A: only: PLAN.DOC is on C:
}

TEST_F(FinderTest, ABadSpecBeepsAndIsAskedForAgain) {
  std::string field;
  Run(Join({Type("a.b.c"), {PressKey(kEnter)}, {uitest::Look([&] { field = uitest::Chars(6, 31, 5); })},
            {PressKey(kEsc)}}));
  EXPECT_EQ(field, "A.B.C");  // still on the spec box, the text kept for mending
}

TEST_F(FinderTest, PagesHoldEighteenLinesAndPageDownMovesToTheNext) {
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
  EXPECT_EQ(second, 0x70);
  EXPECT_EQ(first, 0x07);
  EXPECT_FALSE(ranOut);  // the click on (ESC) Quit ended it
}

TEST_F(FinderTest, WithoutTheLaunchTagItRefusesToRun) {
  platform::kernel::SetModuleCommandLine("");
  EXPECT_EQ(Run({}), 1);
  EXPECT_EQ(uitest::Chars(1, 1, 64), "This module can only be used as part of quorvane ZOLT (TM) V5.1 ");
}

TEST_F(FinderTest, EscDuringTheSearchStopsItAndKeepsWhatWasFound) {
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
    return left_-- > 0;
  }
  std::vector<std::string> seen;

 private:
  int left_;
};

TEST_F(FinderTest, ASearchStoppedHalfWayKeepsTheMatchesOfTheDirectoriesItRead) {
  std::vector<tormelik::Match> matches;
  StopAfter progress(2);  // the root and DOCS, then no more
  EXPECT_EQ(tormelik::SearchDrive(2, "*.TXT", matches, progress), tormelik::DriveSearch::kStopped);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].path, "C:\\DOCS\\REPORT.TXT");
  EXPECT_EQ(matches[0].size, 12u);
}

TEST_F(FinderTest, ALinkBackToAnAncestorIsSearchedButNotEntered) {
  fs::create_directory_symlink("..", scratch_ / "c/DOCS/OLD/UP");
  std::vector<tormelik::Match> matches;
  StopAfter progress(1000);
  EXPECT_EQ(tormelik::SearchDrive(2, "REPORT.TXT", matches, progress), tormelik::DriveSearch::kSearched);
  std::vector<std::string> paths;
  for (const auto& m : matches) paths.push_back(m.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\DOCS\\REPORT.TXT", "C:\\DOCS\\OLD\\UP\\REPORT.TXT"}));
  EXPECT_LT(progress.seen.size(), 10u);
}

TEST_F(FinderTest, ANotReadyDriveIsReportedAsSuch) {
  std::vector<tormelik::Match> matches;
  StopAfter progress(1000);
  EXPECT_EQ(tormelik::SearchDrive(3, "*.*", matches, progress), tormelik::DriveSearch::kNotReady);
  EXPECT_TRUE(matches.empty());
}

TEST(FinderSpec, NamesWithWildcardsOnly) {
  for (const char* good : {"*.*", "*", "REPORT?.*", "A.B", "12345678.123", "$#&.()", "*.TX?"})
    EXPECT_TRUE(tormelik::ValidSpec(good)) << good;
  for (const char* bad : {"", ".TXT", "123456789.TXT", "A.TEXT", "A.B.C", "A:B", "DIR\\A", "A B"})
    EXPECT_FALSE(tormelik::ValidSpec(bad)) << bad;
}

TEST(FinderPages, TheHighlightStaysOnItsPage) {
  tormelik::ResultPages pages;
  pages.count = 40;
  pages.pageSize = 18;
  pages.Up();
  EXPECT_EQ(pages.current, 0u);
  pages.PageDown();
  EXPECT_EQ(pages.current, 18u);
  EXPECT_EQ(pages.top, 18u);
  pages.PageDown();
  pages.PageDown();
  EXPECT_EQ(pages.current, 39u);
  EXPECT_EQ(pages.top, 36u);
  EXPECT_EQ(pages.Page(), 3u);
  EXPECT_EQ(pages.Pages(), 3u);
  pages.Up();
  pages.Up();
  pages.Up();
  pages.Up();
  EXPECT_EQ(pages.current, 35u);
  EXPECT_EQ(pages.top, 18u);
  pages.Home();
  EXPECT_EQ(pages.top, 0u);
  pages.End();
  EXPECT_EQ(pages.current, 39u);
  tormelik::ResultPages none;
  none.pageSize = 18;
  none.PageDown();
  none.End();
  none.Down();
  EXPECT_EQ(none.current, 0u);
  EXPECT_EQ(none.Pages(), 1u);
}

}  // namespace
