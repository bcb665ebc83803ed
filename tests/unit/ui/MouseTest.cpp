// The module's mouse calls over the driver: the text pointer's masks, no-mouse behaviour,
// the corners of the virtual screen, both buttons, the press latch, the show/hide count.

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/HeadlessBackend.h"
#include "platform/pc/MouseDriver.h"
#include "ui/Mouse.h"

namespace {

class MouseTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::ShutdownBackend();
    platform::mouse::SetEnabled(true);
  }
  // A headless back end with or without a mouse, and the module's reset on it.
  void Start(bool withMouse) {
    std::string error;
    ASSERT_TRUE(platform::InstallHeadlessScript(withMouse ? "mouse on\n" : "", error)) << error;
    ui::MouseReset(ui::MousePresent);
  }
  static void State(int& x, int& y, int& buttons) { ui::MouseGetState(x, y, buttons); }
  static bool PointerShown() {
    int row = 0, col = 0;
    return platform::mouse::PointerShown(row, col);
  }
};

TEST_F(MouseTest, TextPointerMaskTable) {
  struct Case {
    int foreground, background;
    int screen, cursor;
  };
  const Case cases[] = {
      {-2, -2, 0x77FF, 0x7700},  // the module's own: colours inverted, intensity and blink cleared
      {-1, -1, 0xFFFF, 0x0000},  // both kept
      {-1, -2, 0x7FFF, 0x7000},
      {-2, -1, 0xF7FF, 0x0700},
      {14, 1, 0x00FF, 0x1E00},   // both set
      {-2, 9, 0x07FF, 0x1700},   // background taken AND 7
      {300, -1, 0xF0FF, 0x2C00}, // foreground taken AND 255
      {0, 0, 0x00FF, 0x0000},
  };
  for (const Case& c : cases) {
    const ui::TextPointerMasks masks = ui::MasksForTextPointer(c.foreground, c.background);
    EXPECT_EQ(masks.screen, c.screen) << c.foreground << ", " << c.background;
    EXPECT_EQ(masks.cursor, c.cursor) << c.foreground << ", " << c.background;
  }
}

TEST_F(MouseTest, TheDriverShowsTheCellThroughTheMasks) {
  Start(true);
  ui::MouseSetTextPointer(-2, -2);
  // Yellow on blue 'A': (0x1E41 AND 77FF) XOR 7700 = 0x6141, brown on blue-inverted.
  const platform::Cell shown = platform::mouse::UnderPointer(platform::Cell{'A', 0x1E});
  EXPECT_EQ(shown.ch, 'A');
  EXPECT_EQ(shown.attr, 0x61);
}

TEST_F(MouseTest, WithoutAMouseNothingAnswers) {
  for (const bool disabled : {false, true}) {
    if (disabled) {
      platform::mouse::SetEnabled(false);  // --no-mouse, with a back end that has one
      std::string error;
      ASSERT_TRUE(platform::InstallHeadlessScript("mouse on\n", error)) << error;
      ui::MouseReset(ui::MousePresent);
    } else {
      Start(false);
    }
    EXPECT_EQ(ui::MousePresent, 0);
    platform::mouse::Input(5, 5, 1);
    int x = 9, y = 9, buttons = 9;
    State(x, y, buttons);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(buttons, 0);
    ui::MouseShow();
    EXPECT_FALSE(PointerShown());
    platform::ShutdownBackend();
  }
}

TEST_F(MouseTest, ResetFindsTheMouseAndHidesThePointer) {
  Start(true);
  EXPECT_EQ(ui::MousePresent, -1);
  EXPECT_FALSE(PointerShown());
  ui::MouseShow();
  EXPECT_TRUE(PointerShown());
  ui::MouseHide();
  ui::MouseShow();  // a hide and a show give back what was there
  EXPECT_TRUE(PointerShown());
  ui::MouseHide();
  ui::MouseHide();
  ui::MouseShow();
  EXPECT_FALSE(PointerShown());
}

TEST_F(MouseTest, CornersReadAsVirtualPixels) {
  Start(true);
  int x = -1, y = -1, buttons = -1;
  platform::mouse::Input(1, 1, 0);
  State(x, y, buttons);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  platform::mouse::Input(25, 80, 0);
  State(x, y, buttons);
  EXPECT_EQ(x, 632);
  EXPECT_EQ(y, 192);
  ui::MouseSetPosition(296, 160);  // row 21, column 38
  State(x, y, buttons);
  EXPECT_EQ(x / 8 + 1, 38);
  EXPECT_EQ(y / 8 + 1, 21);
}

TEST_F(MouseTest, BothButtonsAreNotAClickAndAPressIsLatched) {
  Start(true);
  int x = 0, y = 0, buttons = 0;
  platform::mouse::Input(10, 10, 3);
  State(x, y, buttons);
  EXPECT_EQ(buttons, 3);  // not 1: the screens take only the left button alone as a click
  platform::mouse::Input(10, 10, 0);
  State(x, y, buttons);
  EXPECT_EQ(buttons, 0);

  // A press and release between two reads is still seen once.
  platform::mouse::Input(10, 10, 1);
  platform::mouse::Input(10, 10, 0);
  State(x, y, buttons);
  EXPECT_EQ(buttons, 1);
  State(x, y, buttons);
  EXPECT_EQ(buttons, 0);
}

}  // namespace
