// The idle back-off: when empty polls wait, and when the screen goes out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/pc/Backend.h"
#include "platform/pc/Idle.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/MouseDriver.h"
#include "platform/pc/VideoMemory.h"

namespace {

using platform::idle::kLongestShortWaitMs;
using platform::idle::kUntilInput;
using platform::idle::NextWaitMs;
using platform::idle::NoteActivity;
using platform::idle::NoteInput;

// The waits of n empty polls in a row, from full speed.
std::vector<int> Waits(int n) {
  std::vector<int> waits;
  for (int i = 0; i < n; ++i) waits.push_back(NextWaitMs());
  return waits;
}

// A back end that records what the screen showed each time it went out, and has a mouse.
class RecordingBackend final : public platform::Backend {
 public:
  explicit RecordingBackend(std::vector<std::string>& shown) : shown_(shown) {}
  void Present(const platform::VideoMemory& video) override {
    if (video.generation() == generation_) return;
    generation_ = video.generation();
    std::string row;
    for (int c = 0; c < 10; ++c) row += static_cast<char>(video.Row(1)[c].ch);
    shown_.push_back(row);
    platform::Video().MarkShown();
  }
  bool Pump(int timeoutMs, Reader reader) override {
    if (reader == Reader::kMouse) mouseWaits.push_back(timeoutMs);
    if (reader == Reader::kKeyboard && keyboardWaitMs > 0) usleep(static_cast<useconds_t>(keyboardWaitMs) * 1000);
    return false;
  }
  std::vector<int> mouseWaits;
  int keyboardWaitMs = 0;  // how long a keyboard poll's wait lasts, as if nothing came
  void Beep() override {}
  bool ReportsMouse() const override { return true; }
  void HandOver() override {}
  void TakeBack() override {}
  void Stop() override {}

 private:
  std::vector<std::string>& shown_;
  std::uint64_t generation_ = ~std::uint64_t{0};
};

class IdleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<RecordingBackend>(shown_);
    backend_ = backend.get();
    platform::InstallBackend(std::move(backend));
    platform::mouse::Reset();
    platform::Video().Fill(platform::Cell{' ', 0x07});
    NoteInput();
    AskForKey();  // the screen as it stands goes out
    shown_.clear();
    NoteInput();
  }
  void TearDown() override {
    platform::mouse::Input(1, 1, 0);
    platform::mouse::Reset();
    platform::ShutdownBackend();
  }
  static void PollOnce() {
    platform::PcKey key;
    platform::keyboard::Poll(key);
  }
  // Polls until a poll waits for input, as a screen's loop does when nothing comes.
  static void AskForKey() {
    for (int i = 0; i < 3; ++i) PollOnce();
  }
  static void Print(int col, char ch) { platform::Video().PutChar(1, col, static_cast<std::uint8_t>(ch)); }

  static void ReadMouse() {
    int x, y, buttons;
    platform::mouse::GetState(x, y, buttons);
  }

  std::vector<std::string> shown_;
  RecordingBackend* backend_ = nullptr;
};

// A poll between two pieces of work never waits; an idle screen backs off briefly, then
// waits for input however long it takes; input or other work brings full speed back.
TEST_F(IdleTest, EmptyPollsBackOffThenWaitForInput) {
  EXPECT_EQ(Waits(9), (std::vector<int>{0, 0, 1, 2, 4, 8, 16, 30, kUntilInput}));
  EXPECT_EQ(NextWaitMs(), kUntilInput);

  NoteActivity();
  EXPECT_EQ(Waits(3), (std::vector<int>{0, 0, 1}));
  Waits(20);
  NoteInput();
  EXPECT_EQ(NextWaitMs(), 0);
}

// A held button keeps the loop running as on the PC: the waits stay short.
TEST_F(IdleTest, AHeldButtonNeverBlocks) {
  platform::mouse::Input(5, 5, 1);
  for (int wait : Waits(50)) {
    EXPECT_GE(wait, 0);
    EXPECT_LE(wait, kLongestShortWaitMs);
  }
  platform::mouse::Input(5, 5, 0);
  int x, y, buttons;
  platform::mouse::GetState(x, y, buttons);  // the press is read: nothing held any more
  EXPECT_EQ(Waits(1), (std::vector<int>{kUntilInput}));
}

// While a wait bounded by a count of polls runs, no poll waits past its end, and none
// blocks.
TEST_F(IdleTest, ABoundedWaitNeverBlocks) {
  platform::idle::PollBound bound;
  bound.Restart();
  EXPECT_FALSE(bound.Expired());
  for (int wait : Waits(50)) {
    EXPECT_GE(wait, 0);
    EXPECT_LE(wait, kLongestShortWaitMs);
  }
}

// Drawing, mouse reads, short work and polls between work show nothing: the screen goes out
// whole when the module waits for a key.
TEST_F(IdleTest, TheScreenGoesOutOnlyWhenTheModuleWaitsForAKey) {
  Print(1, 'A');
  int x, y, buttons;
  platform::mouse::GetState(x, y, buttons);
  NoteActivity();
  PollOnce();
  Print(2, 'B');
  NoteActivity();
  PollOnce();
  EXPECT_TRUE(shown_.empty());
  AskForKey();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].substr(0, 2), "AB");
}

// Time spent waiting for a key is not time the screen waited to be shown: drawing right
// after a long wait still goes out whole.
TEST_F(IdleTest, ALongWaitForAKeyDoesNotShowTheNextDrawingHalfDone) {
  backend_->keyboardWaitMs = 60;
  AskForKey();
  backend_->keyboardWaitMs = 0;
  NoteInput();  // a key came
  Print(1, 'A');
  NoteActivity();
  ReadMouse();
  Print(2, 'B');
  EXPECT_TRUE(shown_.empty());
  AskForKey();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].substr(0, 2), "AB");
}

// Mouse reads one after another (a wait for the buttons to come up) back off to short
// waits; a keyboard poll between them brings full speed back.
TEST_F(IdleTest, MouseReadsInARowBackOffBriefly) {
  for (int i = 0; i < 10; ++i) ReadMouse();
  PollOnce();
  ReadMouse();
  EXPECT_EQ(backend_->mouseWaits, (std::vector<int>{0, 0, 1, 2, 4, 8, 16, 30, 30, 30, 0}));
}

// A loop of mouse reads waits for input too: what was drawn before it shows within 40 ms.
TEST_F(IdleTest, ALoopOfMouseReadsShowsTheScreen) {
  Print(1, 'M');
  const std::int64_t start = platform::idle::NowMs();
  while (shown_.empty() && platform::idle::NowMs() - start < 1000) ReadMouse();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0][0], 'M');
  EXPECT_LT(platform::idle::NowMs() - start, 500);
}

// Long work shows what was drawn, at most every 40 ms, also when the module looks for a
// key between its pieces of work (the copy's Esc check between files).
TEST_F(IdleTest, LongWorkShowsTheScreenEveryFortyMilliseconds) {
  for (bool pollBetween : {false, true}) {
    shown_.clear();
    const std::int64_t start = platform::idle::NowMs();
    int drawn = 0;
    while (platform::idle::NowMs() - start < 200) {
      Print(1 + drawn % 10, static_cast<char>('a' + drawn / 10 % 26));
      ++drawn;
      NoteActivity();
      if (pollBetween) PollOnce();
    }
    EXPECT_GE(shown_.size(), 2u) << "polls between: " << pollBetween;
    EXPECT_LE(shown_.size(), 6u) << "polls between: " << pollBetween;
  }
}

}  // namespace
