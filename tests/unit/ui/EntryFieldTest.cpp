/*
 * Runs the name and password entry fields on scripted keys and checks the text they return, their
 * beeps and what they draw. Run installs a script, sets the cursor and colour as a caller would,
 * and calls one of the two fields. The script can take named snapshots while the field waits for a
 * key, and Snap turns them into cells the tests can compare. The record is shared with the back
 * end, so beeps and snapshots can still be read once the field has returned.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/pc/Backend.h"
#include "platform/headless/HeadlessBackend.h"
#include "rt/Console.h"
#include "support/ScreenProbe.h"
#include "support/TestSupport.h"
#include "ui/EntryField.h"

namespace {

constexpr int kRow = 12;
constexpr int kCallerColour = 0x1E;  // yellow on blue: set by the caller before the call
constexpr int kTyped = 0x70;         // black on white
constexpr int kCursor = 0x8F;        // CursorColor of the colour scheme (31: white, blinking)
constexpr int kBackdrop = 0x09;

// The result of one call. The beep count is copied out of the record when the call is over, and
// the record is kept for its snapshots.
struct FieldRun {
  std::string text;
  int beeps = 0;
  bool ranOut = false;  // the field asked for a key after the script's last one
  std::shared_ptr<const platform::HeadlessRecord> record;
};

class EntryFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::UseColourScheme();
    uitest::ClearScreen('\xB0', kBackdrop);
    rt::ViewReset();
  }
  void TearDown() override { platform::ShutdownBackend(); }

  enum class Kind { kName, kPassword };

  // Plays the script against one field and returns the outcome. The back end stays installed
  // afterwards, so loops shut it down themselves between cases.
  FieldRun Run(const std::string& script, int maxLength, Kind kind = Kind::kName, int column = 10) {
    FieldRun run;
    std::string error;
    run.record = platform::InstallHeadlessScript(script, error);
    EXPECT_TRUE(run.record) << error;
    // The record is read after the call, so a script that could not be installed ends the run
    // here.
    if (!run.record) return run;
    rt::Locate(kRow, column);
    // Splits the attribute into its halves: 0x1E gives foreground 14 and background 1.
    rt::Color(kCallerColour & 0x0F, kCallerColour >> 4);
    // Old text in the variable shows that the field starts empty: Enter at once must give "", not
    // this.
    run.text = "left over";
    // A field that wants more keys than the script has ends in an exception. It becomes a flag
    // here, so the test can name the failure.
    try {
      if (kind == Kind::kName) {
        ui::EntryField(run.text, column, maxLength);
      } else {
        ui::PasswordField(run.text, column, maxLength);
      }
    } catch (const platform::HeadlessScriptEnded&) {
      run.ranOut = true;
    }
    run.beeps = run.record->beeps;
    return run;
  }

  // Looks up a snapshot by name. A missing one fails the test but still returns a full 25 by 80
  // screen of '?' and -1, so later cell reads stay in range and simply do not match.
  static testsupport::Snapshot Snap(const FieldRun& run, const std::string& name) {
    testsupport::Snapshot snapshot;
    const auto it = run.record->snapshots.find(name);
    if (it == run.record->snapshots.end()) {
      ADD_FAILURE() << "no snapshot " << name;
      snapshot.rows.assign(25, std::string(80, '?'));
      snapshot.attrs.assign(25, std::vector<int>(80, -1));
      return snapshot;
    }
    EXPECT_TRUE(snapshot.Parse(it->second.text, it->second.attr, it->second.info));
    return snapshot;
  }
};

struct KeyCase {
  const char* what;
  const char* script;  // headless script lines
  int maxLength;
  const char* text;
  int beeps;
};

// Beeps are for a full field and for Backspace on an empty one; refused characters are silent. Ten
// letters into eight places give two beeps, for i and j.
TEST_F(EntryFieldTest, KeysToText) {
  const KeyCase cases[] = {
      {"letters become capitals", "type dir1\nkey Enter\n", 8, "DIR1", 0},
      {"refused characters are dropped without a sound", "type a*?:\\/\"+=,;<>[]|b\nkey Enter\n", 8, "AB", 0},
      {"the accepted signs", "type .-_!#$%&'()@09 z\nkey Enter\n", 20, ".-_!#$%&'()@09 Z", 0},
      {"Esc, Tab and extended keys are dropped", "key Esc Tab Up F1 Del a Enter\n", 8, "A", 0},
      {"characters past ASCII are dropped", "type \xC3\xA9x\xC3\xBC\nkey Enter\n", 8, "X", 0},
      {"the full field beeps and keeps what it has", "type abcdefghij\nkey Enter\n", 8, "ABCDEFGH", 2},
      {"Backspace takes the last character", "type abc\nkey Backspace\ntype d\nkey Enter\n", 8, "ABD", 0},
      {"Backspace on an empty field beeps", "key Backspace Backspace\ntype x\nkey Enter\n", 8, "X", 2},
      {"Enter at once gives the empty text", "key Enter\n", 8, "", 0},
      {"a full field takes Backspace and more", "type abcdefgh\nkey Backspace\ntype z\nkey Enter\n", 8, "ABCDEFGZ",
       0},
      {"the one-character field returns on the first accepted key", "key * Up c\n", 1, "C", 0},
      {"the one-character field returns empty on Enter", "key Enter\n", 1, "", 0},
      {"the one-character field takes a digit", "type 7\n", 1, "7", 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    const FieldRun run = Run(c.script, c.maxLength);
    // This also proves that a one-character field needs no Enter: the script "type 7" holds
    // nothing after the digit.
    EXPECT_FALSE(run.ranOut) << "the field asked for more keys";
    EXPECT_EQ(run.text, c.text);
    EXPECT_EQ(run.beeps, c.beeps);
    platform::ShutdownBackend();
  }
}

// The upper limit is the character z, so {, |, }, ~ and 0x7F are dropped without a beep. Signs the
// name field refuses, such as * and ?, are kept here.
TEST_F(EntryFieldTest, PasswordKeepsCaseTakesSignsRefusesPastZ) {
  const KeyCase cases[] = {
      {"case and blanks kept, signs taken", "type Pa ss*?:\\/\nkey Enter\n", 20, "Pa ss*?:\\/", 0},
      {"characters past z refused", "type a{b|c}d~e\x7F\nkey Enter\n", 20, "abcde", 0},
      {"control and extended keys refused", "key Esc Tab Ctrl-A Up x Enter\n", 20, "x", 0},
      {"the full field beeps", "type abcd\nkey Enter\n", 3, "abc", 1},
      {"Backspace on empty beeps", "key Backspace\ntype Q\nkey Enter\n", 20, "Q", 1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    const FieldRun run = Run(c.script, c.maxLength, Kind::kPassword);
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.text, c.text);
    EXPECT_EQ(run.beeps, c.beeps);
    platform::ShutdownBackend();
  }
}

TEST_F(EntryFieldTest, FirstDrawInTheCallersColourThenBlackOnWhite) {
  // Eight places from column 21 cover columns 21 to 28. Columns 20 and 29 are the neighbours that
  // must keep the backdrop.
  const FieldRun run = Run("snap empty\ntype ab\nsnap two\nkey Enter\n", 8, Kind::kName, 21);
  ASSERT_FALSE(run.ranOut);
  EXPECT_EQ(run.text, "AB");

  // Taken before any key is typed, when the blank places still carry the caller's colour and the
  // cursor block stands on the first one.
  const testsupport::Snapshot empty = Snap(run, "empty");
  EXPECT_EQ(empty.Text(kRow, 21, 8), "▓       ");
  EXPECT_EQ(empty.Attr(kRow, 21), kCursor);
  for (int col = 22; col <= 28; ++col) EXPECT_EQ(empty.Attr(kRow, col), kCallerColour) << col;
  EXPECT_EQ(empty.Text(kRow, 20, 1), "░");
  EXPECT_EQ(empty.Attr(kRow, 20), kBackdrop);
  EXPECT_EQ(empty.Text(kRow, 29, 1), "░");
  EXPECT_EQ(empty.Attr(kRow, 29), kBackdrop);

  const testsupport::Snapshot two = Snap(run, "two");
  EXPECT_EQ(two.Text(kRow, 21, 8), "AB▓     ");
  // Column 23 is left out because the cursor block sits there, after the two typed letters at 21
  // and 22.
  for (const int col : {21, 22, 24, 25, 26, 27, 28}) EXPECT_EQ(two.Attr(kRow, col), kTyped) << col;
  EXPECT_EQ(two.Attr(kRow, 23), kCursor);
  EXPECT_EQ(two.Text(kRow, 29, 1), "░");
  EXPECT_EQ(two.Attr(kRow, 29), kBackdrop);
  EXPECT_EQ(two.Text(kRow - 1, 21, 8), "░░░░░░░░");
  EXPECT_EQ(two.Text(kRow + 1, 21, 8), "░░░░░░░░");
  EXPECT_EQ(rt::CurrentAttr(), kTyped) << "black on white is left behind";
}

// Four places from column 10 end at 13. With the field full the block would fall on column 14,
// outside the field, so none is drawn.
TEST_F(EntryFieldTest, NoCursorBlockWhileFullUntilBackspace) {
  const FieldRun run = Run("type abcd\nsnap full\nkey e\nsnap refused\nkey Backspace\nsnap back\nkey Enter\n", 4);
  ASSERT_FALSE(run.ranOut);
  const testsupport::Snapshot full = Snap(run, "full");
  EXPECT_EQ(full.Text(kRow, 10, 5), "ABCD░");
  EXPECT_EQ(full.Attr(kRow, 14), kBackdrop);
  // The refused e beeps once and must leave the display as it was.
  EXPECT_EQ(Snap(run, "refused").Text(kRow, 10, 5), "ABCD░");
  const testsupport::Snapshot back = Snap(run, "back");
  // Backspace frees column 13, and the block comes back there.
  EXPECT_EQ(back.Text(kRow, 10, 5), "ABC▓░");
  EXPECT_EQ(back.Attr(kRow, 13), kCursor);
  EXPECT_EQ(run.text, "ABC");
  EXPECT_EQ(run.beeps, 1);
}

TEST_F(EntryFieldTest, PasswordIsShownMasked) {
  const FieldRun run = Run("type aB c\nsnap typed\nkey Enter\n", 20, Kind::kPassword, 49);
  ASSERT_FALSE(run.ranOut);
  EXPECT_EQ(run.text, "aB c");
  const testsupport::Snapshot typed = Snap(run, "typed");
  // The blank is masked like the letters, so four marks cover columns 49 to 52 and the block
  // stands at 53.
  EXPECT_EQ(typed.Text(kRow, 49, 6), std::string(4, ui::kPasswordMask) + "▓ ");
  EXPECT_EQ(typed.Attr(kRow, 49), kTyped);
  EXPECT_EQ(typed.Attr(kRow, 53), kCursor);
  EXPECT_EQ(typed.Text(kRow, 69, 1), "░") << "the field ends at column 68";
}

}  // namespace
