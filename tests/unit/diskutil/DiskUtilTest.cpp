#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "diskutil/CopyDiskette.h"
#include "diskutil/FormatDiskettes.h"
#include "platform/drives/DriveMap.h"
#include "platform/interp/CommandInterpreter.h"
#include "platform/interp/ProgramTable.h"
#include "platform/pc/Backend.h"
#include "platform/pc/KeyboardBuffer.h"
#include "rt/Console.h"
#include "ui/ColorSchemeSelect.h"
#include "support/ScreenProbe.h"
#include "support/TestSupport.h"
#include "ui/Configuration.h"

namespace {

namespace fs = std::filesystem;
using uitest::PressExtended;
using uitest::PressKey;
using uitest::Step;

constexpr char kEnter = '\r', kEsc = '\x1B';
const Step kDown = PressExtended(80);

// The module's two disk utilities with the format and disk-copy programs replaced by a
// recorder of the command line they get. A: and B: are not mapped, so the interpreter hands
// the words on as typed; D: is a mapped drive with no diskette in it.
class DiskUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.MakeDir("c");
    platform::drives::ConfigureDrives({{2, scratch_ / "c", false, {}}, {3, scratch_ / "d-missing", false, {}}});
    platform::SetProgram("FORMAT", ARGV_RECORDER);
    platform::SetProgram("DISKCOPY", ARGV_RECORDER);
    setenv("ARGV_RECORDER_FILE", (scratch_ / "argv").c_str(), 1);
    ui::ScreenMode = "COLOR";
    ui::SelectColorScheme();
    uitest::ClearScreen();
  }
  void TearDown() override {
    unsetenv("ARGV_RECORDER_FILE");
    platform::ClearProgramOverrides();
    platform::ShutdownBackend();
    platform::drives::ConfigureDrives({});
    platform::keyboard::Clear();
  }
  // Runs the utility on the keys; false when the keys ran out (it waited for more).
  bool Run(void (*utility)(), std::deque<Step> steps) {
    auto backend = std::make_unique<uitest::ScriptedInput>(std::move(steps));
    auto ranOut = backend->ranOut();
    platform::InstallBackend(std::move(backend));
    utility();
    return !*ranOut;
  }
  // The words the program was started with, argv[0] left out; empty when none ran.
  std::vector<std::string> Started() {
    std::vector<std::string> words;
    if (!fs::exists(scratch_ / "argv")) return words;
    std::string text = scratch_.Read("argv");
    bool first = true;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      if (line.rfind("arg ", 0) != 0) continue;
      if (!first) words.push_back(line.substr(4));
      first = false;
    }
    fs::remove(scratch_ / "argv");
    return words;
  }
  testsupport::ScratchDir scratch_;
};

std::deque<Step> Downs(int n) { return std::deque<Step>(static_cast<std::size_t>(n), kDown); }

std::deque<Step> Join(std::initializer_list<std::deque<Step>> parts) {
  std::deque<Step> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(DiskUtilTest, FormatRunsTheCommandLineOfEachKindAndCapacity) {
  struct Case {
    int kind, drive, capacity;  // menu items, 1-based
    const char* line;
    std::vector<std::string> words;  // what a host program standing for FORMAT gets
  };
  const Case cases[] = {
      {1, 1, 1, "A:", {"A:"}},
      {1, 2, 2, "B:/4", {"B:", "/4"}},
      {1, 1, 3, "A:/N:9/T:80", {"A:", "/N:9", "/T:80"}},
      {2, 2, 1, "B:/S", {"B:", "/S"}},
      {2, 1, 2, "A:/4/S", {"A:", "/4", "/S"}},
      {2, 2, 3, "B:/N:9/T:80/S", {"B:", "/N:9", "/T:80", "/S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto steps = Join({Downs(c.kind - 1), {PressKey(kEnter)}, Downs(c.drive - 1), {PressKey(kEnter)},
                       Downs(c.capacity - 1), {PressKey(kEnter)}});
    ASSERT_TRUE(Run(diskutil::FormatDiskettes, steps));
    EXPECT_EQ(Started(), c.words);
    EXPECT_EQ(diskutil::FormatCommandLine(c.kind, c.line[0] == 'A' ? "A:" : "B:", c.capacity),
              std::string("FORMAT ") + c.line);
  }
}

TEST_F(DiskUtilTest, OtherWithASmallCIsRefusedAndTheKindMenuComesBack) {
  bool kindMenuAgain = false;
  auto steps = Join({{PressKey(kEnter)}, Downs(2), {PressKey(kEnter), PressKey('c')},
                     {uitest::Look([&] { kindMenuAgain = uitest::Chars(3, 32, 16) == "Disk Format Menu"; })},
                     {PressKey(kEsc)}});
  ASSERT_TRUE(Run(diskutil::FormatDiskettes, steps));
  EXPECT_TRUE(kindMenuAgain);
  EXPECT_TRUE(Started().empty());
}

TEST_F(DiskUtilTest, OtherWithAnExistingDriveStartsTheFormatForIt) {
  auto steps = Join({{PressKey(kEnter)}, Downs(2), {PressKey(kEnter), PressKey('d'), PressKey(kEnter)}});
  ASSERT_TRUE(Run(diskutil::FormatDiskettes, steps));
  EXPECT_EQ(Started(), std::vector<std::string>{"D:"});
}

TEST_F(DiskUtilTest, OtherWithADigitOrADriveThatDoesNotExistStartsNothing) {
  // A digit ends the command at once; no further key is read.
  ASSERT_TRUE(Run(diskutil::FormatDiskettes, Join({{PressKey(kEnter)}, Downs(2), {PressKey(kEnter), PressKey('7')}})));
  EXPECT_EQ(uitest::Chars(12, 43, 1), "7");
  EXPECT_EQ(rt::CurrentAttr(), 0x07);  // white on black is left behind
  EXPECT_TRUE(Started().empty());
  // A letter of no drive goes back to the kind menu.
  ASSERT_TRUE(Run(diskutil::FormatDiskettes,
                  Join({{PressKey(kEnter)}, Downs(2), {PressKey(kEnter), PressKey('q'), PressKey(kEsc)}})));
  EXPECT_TRUE(Started().empty());
}

TEST_F(DiskUtilTest, EscInTheCapacityMenuGoesBackToTheKindMenu) {
  // Esc in the capacity menu, then a whole second pass: the kind menu took the next keys.
  auto steps = Join({{PressKey(kEnter), PressKey(kEnter), PressKey(kEsc)}, Downs(1),
                     {PressKey(kEnter), PressKey(kEnter), PressKey(kEnter)}});
  ASSERT_TRUE(Run(diskutil::FormatDiskettes, steps));
  EXPECT_EQ(Started(), (std::vector<std::string>{"A:", "/S"}));
}

TEST_F(DiskUtilTest, EscInTheDriveMenuGoesBackToTheKindMenu) {
  auto steps = Join({{PressKey(kEnter), PressKey(kEsc), PressKey(kEnter)}, Downs(1), {PressKey(kEnter)},
                     {PressKey(kEnter)}});
  ASSERT_TRUE(Run(diskutil::FormatDiskettes, steps));
  EXPECT_EQ(Started(), std::vector<std::string>{"B:"});
}

TEST_F(DiskUtilTest, DiskCopyRunsEachPairOfDrives) {
  struct Case {
    int source, target;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {1, 1, {"A:", "A:"}}, {1, 2, {"A:", "B:"}}, {2, 1, {"B:", "A:"}}, {2, 2, {"B:", "B:"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + c.words[1]);
    bool boxes = false;
    auto steps = Join({Downs(c.source - 1), {PressKey(kEnter)},
                       {uitest::Look([&] {
                         boxes = uitest::Chars(3, 16, 19) == "Choose Source Drive" &&
                                 uitest::Chars(3, 46, 19) == "Choose Target Drive" &&
                                 uitest::Attr(3, 16) == ui::TitleColor && uitest::Chars(2, 14, 1) == "\xC9" &&
                                 uitest::Chars(4, 66, 1) == "\xBC" && uitest::Attr(5, 38) == ui::ShadowColor &&
                                 uitest::Chars(9 + c.source, 20, 1) == "\x10";
                       })},
                       Downs(c.target - 1), {PressKey(kEnter)}});
    ASSERT_TRUE(Run(diskutil::CopyDiskette, steps));
    EXPECT_TRUE(boxes);
    EXPECT_EQ(Started(), c.words);
  }
}

TEST_F(DiskUtilTest, EscInEitherDiskCopyMenuRunsNothing) {
  ASSERT_TRUE(Run(diskutil::CopyDiskette, {PressKey(kEnter), PressKey(kEsc)}));
  EXPECT_TRUE(Started().empty());
  EXPECT_EQ(uitest::Chars(10, 50, 1), "\x10");  // the pointer stays beside the item left
  ASSERT_TRUE(Run(diskutil::CopyDiskette, {PressKey(kEsc)}));
  EXPECT_TRUE(Started().empty());
}

}  // namespace
