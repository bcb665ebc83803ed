// The headless back end: the script language, the order in which steps reach the module,
// snapshots, and the exits of the real binary.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/MouseDriver.h"
#include "platform/pc/VideoMemory.h"
#include "support/TestSupport.h"

namespace {

using platform::PcKey;

// A small screen loop as the module's screens are: poll the keyboard, then read the mouse.
// Keys are echoed at the top-left; "m" first waits for the buttons to come up, as a screen
// does when it opens; "q" ends. Clicks (left button alone) are counted with their place.
struct Loop {
  // The next column to echo into, counted from 1.
  int col = 1;
  std::vector<std::pair<int, int>> clicks;  // (x, y)
  std::vector<PcKey> keys;

  void Run() {
    for (;;) {
      PcKey key;
      // Each round makes one keyboard poll and then one mouse read, and the script moves on with
      // these calls, so their order decides when a step is seen.
      if (platform::keyboard::Poll(key)) {
        keys.push_back(key);
        // Returns before the echo and the mouse read, so "q" does not show on the screen. A script
        // without it would end the loop by an exception.
        if (key.ascii == 'q') return;
        if (key.ascii == 'm') WaitForRelease();
        // Keys without a character have ascii 0 and are not echoed, nor are control codes.
        if (key.ascii >= 32) platform::Video().PutChar(1, col++, key.ascii);
      }
      int x = 0, y = 0, buttons = 0;
      platform::mouse::GetState(x, y, buttons);
      // The left button is bit 0 and the right one bit 1, so a right click gives 2 and both
      // together 3; neither is counted.
      if (buttons == 1) clicks.emplace_back(x, y);
    }
  }
  static void WaitForRelease() {
    // buttons starts at 1 so that the mouse is read at least once.
    int x = 0, y = 0, buttons = 1;
    while (buttons != 0) platform::mouse::GetState(x, y, buttons);
  }
};

class HeadlessTest : public ::testing::Test {
 protected:
  // Keyboard buffer and screen are shared by the whole process, so what an earlier test left there
  // is cleared first.
  void SetUp() override {
    platform::keyboard::Clear();
    platform::Video().Fill(platform::Cell{});
  }
  void TearDown() override { platform::ShutdownBackend(); }

  // Installs the script and hands back the record its snapshots are put in. The mouse is reset
  // afterwards because the script decides whether there is one. waitMs limits how long a "wait"
  // step may go on.
  std::shared_ptr<const platform::HeadlessRecord> Install(const std::string& script, int waitMs = 10000) {
    std::string error;
    auto record = platform::InstallHeadlessScript(script, error, {}, waitMs);
    EXPECT_TRUE(record) << error;
    platform::mouse::Reset();
    return record;
  }
  static testsupport::Snapshot Shot(const platform::HeadlessRecord& record, const std::string& name) {
    testsupport::Snapshot snapshot;
    // at() throws for a name that was not taken, so a missing snapshot fails the test.
    const platform::ScreenSnapshot& taken = record.snapshots.at(name);
    EXPECT_TRUE(snapshot.Parse(taken.text, taken.attr, taken.info));
    return snapshot;
  }
};

TEST_F(HeadlessTest, KeyNamesGiveThePcForm) {
  struct Case {
    std::string line;
    std::vector<PcKey> keys;
  };
  // Each pair is character and scan code. Keys without a character have 0 first: Up is 0 and 72.
  // UTF-8 text becomes code page 437, so C3h A9h gives 82h, and a pair such as 224:83 is passed on
  // as written. The literal in the last case is split because "b" would otherwise be read as part
  // of the hex escape.
  const std::vector<Case> cases = {
      {"key Enter Esc Tab Backspace Space", {{13, 0}, {27, 0}, {9, 0}, {8, 0}, {32, 0}}},
      {"key Up Down Left Right Home End", {{0, 72}, {0, 80}, {0, 75}, {0, 77}, {0, 71}, {0, 79}}},
      {"key PgUp PgDn Ins Del", {{0, 73}, {0, 81}, {0, 82}, {0, 83}}},
      {"key F1 F10 F11 F12", {{0, 59}, {0, 68}, {0, 133}, {0, 134}}},
      {"key Alt-C Alt-R Alt-A Alt-Z Ctrl-A Ctrl-Z", {{0, 46}, {0, 19}, {0, 30}, {0, 44}, {1, 0}, {26, 0}}},
      {"key a Y 7 \\ \xC3\xA9 0:72 224:83", {{'a', 0}, {'Y', 0}, {'7', 0}, {'\\', 0}, {0x82, 0}, {0, 72}, {224, 83}}},
      {"type  a\xE2\x96\x91" "b", {{' ', 0}, {'a', 0}, {0xB0, 0}, {'b', 0}}},  // blanks after the first kept
  };
  for (const Case& c : cases) {
    Install(c.line + "\n");
    std::vector<PcKey> got;
    try {
      // The scripts do not end the reading themselves: Wait throws once the steps are used up, and
      // that is the way out of this loop.
      for (;;) got.push_back(platform::keyboard::Wait());
    } catch (const platform::HeadlessScriptEnded& ended) {
      EXPECT_EQ(ended.snapshot(), "end");
    }
    ASSERT_EQ(got.size(), c.keys.size()) << c.line;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].ascii, c.keys[i].ascii) << c.line << " #" << i;
      EXPECT_EQ(got[i].scan, c.keys[i].scan) << c.line << " #" << i;
    }
  }
}

TEST_F(HeadlessTest, BadLinesAreReportedWithTheirNumber) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"key Enter\nkey Bogus\n", "line 2: "},
      {"# fine\n\nfrobnicate\n", "line 3: "},
      {"press 26 1\n", "line 1: "},
      {"click 1 81\n", "line 1: "},
      {"press 1 1 sideways\n", "line 1: "},
      {"move 1\n", "line 1: "},
      {"idle -3\n", "line 1: "},
      {"snap a/b\n", "line 1: "},
      {"mouse off\nclick 1 1\n", "line 2: "},
      {"key F13\n", "line 1: "},
      {"type \xE2\x82\xAC\n", "line 1: "},  // no such character in code page 437
      {"wait\n", "line 1: "},
  };
  for (const auto& [script, prefix] : cases) {
    std::string error;
    EXPECT_FALSE(platform::InstallHeadlessScript(script, error)) << script;
    // rfind from position 0 can match only at the start, so this tests that the message begins
    // with the prefix.
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << script << " -> " << error;
  }
}

TEST_F(HeadlessTest, SnapshotsShowTheScreenAfterThePreviousInput) {
  // A key is echoed after the poll that delivered it, so a snapshot has to wait for a later call
  // of the loop; taken at once, "one" would still be blank.
  auto record = Install("snap start\nkey a\nsnap one\ntype bc\nsnap three\nkey q\n");
  Loop loop;
  loop.Run();
  EXPECT_EQ(Shot(*record, "start").Text(1, 1, 3), "   ");
  EXPECT_EQ(Shot(*record, "one").Text(1, 1, 3), "a  ");
  EXPECT_EQ(Shot(*record, "three").Text(1, 1, 3), "abc");
}

TEST_F(HeadlessTest, AClickIsSeenOnceAtItsPlace) {
  auto record = Install("click 5 10\nsnap clicked\nclick 25 80 right\nclick 1 1 both\nkey q\n");
  Loop loop;
  loop.Run();
  ASSERT_EQ(loop.clicks.size(), 1u);
  // Row 5, column 10 in cells of 8 by 8 units is x = (10 - 1) * 8 = 72 and y = (5 - 1) * 8 = 32.
  EXPECT_EQ(loop.clicks[0], std::make_pair(72, 32));
  int x = 0, y = 0, buttons = 9;
  // The pointer stays where the last click was, at row 1, column 1. The starting value 9 shows
  // that the call really set buttons.
  platform::mouse::GetState(x, y, buttons);
  EXPECT_EQ(buttons, 0);  // released
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(HeadlessTest, AScreensWaitForReleaseDoesNotTakeTheNextClick) {
  // After "m" the loop reads the mouse until no button is down. A click handed out during that
  // wait would be swallowed there, so it must come only after a read has shown the buttons up.
  Install("key m\nclick 3 3\nkey q\n");
  Loop loop;
  loop.Run();
  ASSERT_EQ(loop.clicks.size(), 1u);
  EXPECT_EQ(loop.clicks[0], std::make_pair(16, 16));
}

TEST_F(HeadlessTest, PressMoveAndReleaseHoldTheButton) {
  // Each call takes one step: the poll performs the press and finds no key, and each mouse read
  // then brings the next step. Row 4, column 9 gives x = 64 and y = 24.
  Install("press 2 2\nmove 4 9\nrelease 4 9\nkey q\n");
  platform::PcKey key;
  int x = 0, y = 0, buttons = 0;
  EXPECT_FALSE(platform::keyboard::Poll(key));  // the press
  platform::mouse::GetState(x, y, buttons);     // the move comes with this read
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(x, 64);
  EXPECT_EQ(y, 24);
  platform::mouse::GetState(x, y, buttons);  // and the release with this one
  EXPECT_EQ(buttons, 0);
  EXPECT_TRUE(platform::keyboard::Poll(key));
  EXPECT_EQ(key.ascii, 'q');
}

TEST_F(HeadlessTest, WaitRunsUntilTheTextShowsOrGivesUp) {
  {
    auto record = Install("wait READY\nsnap ready\nkey q\n");
    int polls = 0;
    platform::PcKey key;
    while (!platform::keyboard::Poll(key)) {
      // The word appears during the 20th empty poll, so "q" can come no earlier than the poll
      // after it.
      if (++polls == 20) platform::Video().PutChar(12, 40, 'R'), platform::Video().PutChar(12, 41, 'E'),
                         platform::Video().PutChar(12, 42, 'A'), platform::Video().PutChar(12, 43, 'D'),
                         platform::Video().PutChar(12, 44, 'Y');
    }
    EXPECT_EQ(key.ascii, 'q');
    EXPECT_GE(polls, 20);
    EXPECT_EQ(Shot(*record, "ready").Text(12, 40, 5), "READY");
  }
  {
    // With a limit of 50 ms the step gives up: the poll throws, and the screen at that moment is
    // kept as "stuck".
    auto record = Install("wait NEVER\nkey q\n", 50);
    platform::PcKey key;
    EXPECT_THROW(
        {
          while (!platform::keyboard::Poll(key)) {
          }
        },
        platform::HeadlessScriptEnded);
    EXPECT_EQ(record->snapshots.count("stuck"), 1u);
  }
}

TEST_F(HeadlessTest, IdleLetsPollsComeBackEmpty) {
  Install("idle 3\nkey x\n");
  platform::PcKey key;
  int empty = 0;
  while (!platform::keyboard::Poll(key)) ++empty;
  // Three polls find nothing and the fourth brings the key.
  EXPECT_EQ(empty, 3);
  EXPECT_EQ(key.ascii, 'x');
}

TEST_F(HeadlessTest, TheMouseIsThereOnlyWhenTheScriptSaysSo) {
  // There is no mouse unless the script turns it on or uses it, as "move" does.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"key a\n", false}, {"mouse on\n", true}, {"move 3 3\n", true}, {"mouse off\nkey a\n", false}};
  for (const auto& [script, present] : cases) {
    std::string error;
    // Installed directly, because the fixture's Install already calls Reset and drops the answer
    // this test is after.
    ASSERT_TRUE(platform::InstallHeadlessScript(script, error)) << error;
    EXPECT_EQ(platform::mouse::Reset(), present) << script;
  }
}

TEST_F(HeadlessTest, InfoHoldsCursorPointerAndBeeps) {
  auto record = Install("mouse on\nmove 7 20\nsnap s\nkey q\n");
  // Cursor, pointer and beep are set before the first poll, so they are in place when the script
  // reaches its snapshot.
  platform::Video().cursor().row = 3;
  platform::Video().cursor().col = 9;
  platform::Video().cursor().hidden = false;
  platform::mouse::Show();
  platform::Beep();
  platform::PcKey key;
  while (!platform::keyboard::Poll(key)) {
  }
  const testsupport::Snapshot s = Shot(*record, "s");
  EXPECT_EQ(s.Info("cursor"), "3 9 shown");
  EXPECT_EQ(s.Info("pointer"), "7 20 shown");
  EXPECT_EQ(s.Info("beeps"), "1");
  // SetUp refills the cells but does not touch the cursor, so it is hidden again here for the
  // tests that follow.
  platform::Video().cursor().hidden = true;
}

// The real program on a script: snapshots in the folder asked for, 124 when the script is
// used up, 2 for a bad script.
TEST(HeadlessBinary, RunsAScriptAndWritesSnapshots) {
  testsupport::ScratchDir dir;
  dir.Write("run.txt", "snap start\nkey x\nsnap after\n");
  const std::string shots = dir / "shots";
  const auto result = testsupport::Run({DOSUTIL_BINARY, "--keys"},
                                       {"DOSUTIL_HEADLESS=" + (dir / "run.txt"), "DOSUTIL_SNAPSHOTS=" + shots});
  EXPECT_EQ(result.status, 124) << result.err;
  // Two snapshots are asked for; the third, "end", is made when the script runs out.
  std::vector<testsupport::Snapshot> taken(3);
  const char* const names[] = {"start", "after", "end"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(taken[i].Load(shots, names[i])) << names[i];
    EXPECT_FALSE(taken[i].Info("cursor").empty()) << names[i];
    EXPECT_EQ(taken[i].Info("beeps"), "0") << names[i];
  }
  EXPECT_NE(taken[0].rows, taken[1].rows);  // the key check shows the key it was given

  dir.Write("bad.txt", "key Enter\nkey Nope\n");
  const auto bad = testsupport::Run({DOSUTIL_BINARY, "--keys"}, {"DOSUTIL_HEADLESS=" + (dir / "bad.txt")});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("line 2: "), std::string::npos) << bad.err;
}

TEST(HeadlessBinary, SnapshotsDefaultToTheScriptsFolder) {
  testsupport::ScratchDir dir;
  // The script lies in a subfolder, so that its folder cannot be mistaken for the scratch folder
  // itself.
  dir.Write("s/run.txt", "snap here\n");
  const auto result = testsupport::Run({DOSUTIL_BINARY, "--keys"}, {"DOSUTIL_HEADLESS=" + (dir / "s/run.txt")});
  EXPECT_EQ(result.status, 124) << result.err;
  testsupport::Snapshot snapshot;
  EXPECT_TRUE(snapshot.Load(dir / "s", "here"));
  EXPECT_TRUE(snapshot.Load(dir / "s", "end"));
}

}  // namespace
