/*
 * Drives the create, remove and rename directory dialogs, and the tree browser that opens them,
 * from scripts of keys and clicks. A script captures the screen under a name with "snap", and the
 * test reads that capture afterwards, next to the host folders and the tree files in HOME. The
 * first fixture reduces a dialog to its cancelled flag; the second adds loaded tree tables and
 * runs the browser over them. A result of 0 means only that the user did not cancel: a create or
 * rename that DOS refused gives 0 as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TreeFixture.h"
#include "platform/kernel/DosKernel.h"
#include "shell/ErrorTrap.h"
#include "tree/DirectoryDialogs.h"
#include "tree/RenameDirectoryDialog.h"
#include "tree/TreeBrowser.h"
#include "tree/TreeFiles.h"
#include "tree/TreeTables.h"
#include "ui/ColorScheme.h"
#include "ui/Mouse.h"

namespace {

namespace fs = std::filesystem;

// Takes the piece as a string because a frame character such as ═ is several bytes in UTF-8, which
// the count-and-char constructor of std::string cannot repeat.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class DirectoryDialogsTest : public treetest::TreeFixture {
 protected:
  void SetUp() override {
    TreeFixture::SetUp();
    // With the trap installed, a refused create or remove shows its two message lines and waits
    // for Enter, so scripts that provoke one need that extra key.
    rt::SetErrorHandler(shell::ErrorTrap);
    for (const char* dir : {"C/DOS/UTIL", "C/WORD", "D/WORK"}) scratch_.MakeDir(dir);
    // The file makes WORD a directory that cannot be removed, and shows that a rename carries the
    // contents along.
    scratch_.Write("C/WORD/LETTER.TXT", "a file");
  }
  bool Exists(const std::string& relative) const { return fs::exists(scratch_ / relative); }

  // Runs a dialog over the script: cancelled as it left it, -1 when the script ran out.
  int Dialog(const std::string& script, const std::function<void(int&)>& dialog) {
    int cancelled = 0;
    // A dialog that waits for more input than the script holds gives -1, which differs from both 0
    // and 1. Tests therefore also notice a question that should not have been asked.
    if (!WithScript(script, [&] {
          ui::MouseReset(ui::MousePresent);
          dialog(cancelled);
        }))
      return -1;
    return cancelled;
  }
  // The path is taken by value since the dialog changes it, adding a backslash at the end. A test
  // that wants to see the change has to call the dialog itself.
  int Create(const std::string& script, std::string path) {
    return Dialog(script, [&](int& cancelled) { tree::CreateDirectoryDialog(path, cancelled); });
  }
  int Remove(const std::string& script, const std::string& path) {
    return Dialog(script, [&](int& cancelled) { tree::RemoveDirectoryDialog(path, cancelled); });
  }
  int Rename(const std::string& script, const std::string& path) {
    return Dialog(script, [&](int& cancelled) { tree::RenameDirectoryDialog(path, cancelled); });
  }
  std::string C() const { return platform::drives::CurrentDirectoryOf(treetest::kC); }
};

TEST_F(DirectoryDialogsTest, CreateFieldFollowsThePath) {
  EXPECT_EQ(Create("snap root\ntype new\nkey Enter\nsnap asked\nkey y\n", "C:\\"), 0);
  EXPECT_TRUE(Exists("C/NEW"));
  const testsupport::Snapshot root = Snap("root");
  EXPECT_EQ(root.Text(13, 10, 50), "Enter name of new directory (8 characters or less)");
  EXPECT_EQ(root.Attr(13, 10), ui::PromptColor);
  EXPECT_EQ(root.Text(15, 1, 2), "╔═");
  EXPECT_EQ(root.Text(16, 1, 22), "║  Directory of: C:\\▓ ");
  EXPECT_EQ(root.Attr(16, 4), ui::kWhite);
  EXPECT_EQ(root.Attr(16, 18), ui::TitleColor);
  EXPECT_EQ(root.Attr(16, 21), 0x8F) << "the field starts at column 21";
  const testsupport::Snapshot asked = Snap("asked");
  EXPECT_EQ(asked.Text(19, 3, 21), "New Directory: C:\\NEW");
  EXPECT_EQ(asked.Attr(19, 18), ui::PromptColor);
  // Starting at column 28, the question has its Y at column 38, the slash at 39 and the N at 40.
  // The mouse clicks in the later tests aim at these cells.
  EXPECT_EQ(asked.Text(21, 28, 17), "Continue (Y/N) ? ");
  EXPECT_EQ(asked.Attr(21, 38), ui::KeyColor);
  EXPECT_EQ(asked.Attr(21, 39), ui::kWhite);
  EXPECT_EQ(asked.Attr(21, 40), ui::KeyColor);
  // Read from the screen as the dialog left it, not from a capture. The message starts at column
  // 45, right after the 17 cells of the question.
  EXPECT_EQ(uitest::Chars(21, 45, 27), "   Working.  Please Wait !!");

  std::string path = "C:\\DOS";
  int cancelled = 0;
  EXPECT_TRUE(WithScript("snap dos\ntype t\nkey Enter\nkey Y\n", [&] { tree::CreateDirectoryDialog(path, cancelled); }));
  EXPECT_EQ(path, "C:\\DOS\\") << "the caller's path gets its backslash";
  EXPECT_EQ(Snap("dos").Attr(16, 25), 0x8F) << "under C:\\DOS the field starts at column 25";
  EXPECT_TRUE(Exists("C/DOS/T"));
}

// Seven names of eight letters under C: (66 characters with the last backslash): too long
// for the path box beside the entry field.
const std::string kDeep = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG";
// The same directory as kDeep, spelled as a path below the scratch folder; the two must be changed
// together.
const std::string kDeepHost = "C/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG";

TEST_F(DirectoryDialogsTest, ALongPathIsShortenedInTheMiddleAndTheFieldStaysInTheFrame) {
  scratch_.MakeDir(kDeepHost);
  // Unshortened, the 66 characters would run from column 18 to 83 and push the field off the
  // screen. The limit of 54 leaves columns 72 to 79 for the field and 80 for the frame.
  EXPECT_EQ(Create("snap long\ntype NEW\nkey Enter\nsnap asked\nkey y\n", kDeep), 0);
  EXPECT_TRUE(Exists(kDeepHost + "/NEW")) << "made under the whole path";
  const testsupport::Snapshot box = Snap("long");
  // 54 characters fit before the field: the first name, "...", and the last four names.
  const std::string shown = "C:\\AAAAAAAA\\...\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\";
  // One more name would make 61 characters, over the limit of 54, so CCCCCCCC is dropped along
  // with BBBBBBBB.
  ASSERT_EQ(shown.size(), 52u);
  EXPECT_EQ(box.Text(16, 1, 69), "║  Directory of: " + shown);
  EXPECT_EQ(box.Attr(16, 18), ui::TitleColor);
  EXPECT_EQ(box.Attr(16, 70), 0x8F) << "the field starts after the shortened path";
  EXPECT_EQ(box.Text(16, 78, 3), "  ║");
  EXPECT_EQ(box.Text(17, 1, 80), "╚" + Repeat("═", 78) + "╝");
  EXPECT_EQ(box.Text(15, 80, 1), "╗");
  const testsupport::Snapshot asked = Snap("asked");
  // 17 cells of label, 52 of path, 3 of name and 8 blanks make up the 80 columns. With the whole
  // path the line would need 86.
  EXPECT_EQ(asked.Text(19, 1, 80), "  New Directory: C:\\AAAAAAAA\\...\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\NEW" +
                                       std::string(8, ' '));
  // A blank row here shows that the line above did not wrap.
  EXPECT_EQ(asked.Text(20, 1, 80), std::string(80, ' '));
  EXPECT_EQ(asked.Text(21, 28, 17), "Continue (Y/N) ? ");
}

TEST_F(DirectoryDialogsTest, RenameShortensLongPathsAndKeepsItsFieldInTheFrame) {
  scratch_.MakeDir(kDeepHost);
  // Only the last name of the path is replaced; the parent stays, so GGGGGGGG turns into NEWNAME
  // under FFFFFFFF.
  EXPECT_EQ(Rename("snap long\ntype NEWNAME\nkey Enter\nsnap asked\nkey y\n", kDeep), 0);
  EXPECT_TRUE(Exists("C/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/NEWNAME"));
  EXPECT_FALSE(Exists(kDeepHost));
  const testsupport::Snapshot box = Snap("long");
  // The label is longer here, so paths start at column 24. The old path is shown without a
  // backslash at its end: 51 characters, up to column 74.
  EXPECT_EQ(box.Text(15, 1, 80), "║  Old Directory Name: C:\\AAAAAAAA\\...\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG" +
                                     std::string(5, ' ') + "║");
  // The parent in 48 characters, then the eight cells of the field (columns 67-74).
  EXPECT_EQ(box.Text(19, 1, 66), "║  New Directory Name: C:\\AAAAAAAA\\...\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\");
  for (int col = 67; col <= 74; ++col) EXPECT_EQ(box.Attr(19, col), 0x70) << "the field at column " << col;
  EXPECT_EQ(box.Attr(19, 75), ui::FrameColor);
  EXPECT_EQ(box.Text(19, 80, 1), "║");
  EXPECT_EQ(box.Text(20, 1, 1), "╚");
  const testsupport::Snapshot asked = Snap("asked");
  // The question repeats the shortened parent, but the rename checked above worked on the whole
  // path.
  EXPECT_EQ(asked.Text(21, 1, 80), "   New Directory Name: C:\\AAAAAAAA\\...\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\NEWNAME" +
                                       std::string(7, ' '));
}

TEST_F(DirectoryDialogsTest, CreateCancelsAndRefusals) {
  EXPECT_EQ(Create("key Enter\n", "C:\\"), 1) << "an empty name";
  EXPECT_EQ(uitest::Chars(21, 1, 80), std::string(80, ' ')) << "no question asked";
  // Neither x nor Esc counts as a yes: the result is 1 and no directory appears.
  EXPECT_EQ(Create("type nope\nkey Enter\nkey x Esc n\n", "C:\\"), 1) << "N";
  EXPECT_FALSE(Exists("C/NOPE"));
  EXPECT_EQ(Create("type new.dir\nkey Enter\nclick 21 38\n", "C:\\DOS"), 0) << "a click on Y, a name with an extension";
  EXPECT_TRUE(Exists("C/DOS/NEW.DIR"));
  // The first click hits the slash and the second the row above the N. Neither may be taken for
  // the Y, and the third one answers no.
  EXPECT_EQ(Create("type other\nkey Enter\nclick 21 39\nclick 20 40\nclick 21 40\n", "C:\\"), 1) << "a click on N";
  EXPECT_FALSE(Exists("C/OTHER"));
  // An existing name: the error trap's two lines for 75, and the dialog returns as after
  // success so that the caller reloads.
  EXPECT_EQ(Create("type word\nkey Enter y\nsnap refused\nkey Enter\n", "C:\\"), 0);
  const testsupport::Snapshot refused = Snap("refused");
  EXPECT_EQ(refused.Text(23, 5, 35), "Directory or File may already exist");
  EXPECT_EQ(refused.Text(24, 5, 31), "or Directory may contain files.");
  EXPECT_TRUE(Exists("C/WORD/LETTER.TXT"));
}

TEST_F(DirectoryDialogsTest, Remove) {
  // A pattern no dialog draws, so that untouched rows can be told from cleared ones.
  uitest::ClearScreen('\xB0', 0x09);
  // The empty script proves that no key is awaited, since a question would give -1 instead of 1.
  EXPECT_EQ(Remove("", "C:\\"), 1) << "a root is never removed, and nothing is asked";
  EXPECT_EQ(uitest::Chars(16, 1, 80), std::string(80, '\xB0'));
  EXPECT_EQ(Remove("snap asked\nkey n\n", "C:\\DOS\\UTIL"), 1);
  EXPECT_TRUE(Exists("C/DOS/UTIL"));
  const testsupport::Snapshot asked = Snap("asked");
  EXPECT_EQ(asked.Text(16, 1, 30), "║  Directory of: C:\\DOS\\UTIL  ");
  EXPECT_EQ(asked.Text(21, 30, 14), "Delete (Y/N) ?");
  // Blank instead of the pattern: the dialog cleared this row but wrote no prompt on it, as there
  // is no name to type.
  EXPECT_EQ(asked.Text(13, 1, 80), std::string(80, ' ')) << "no prompt line";
  EXPECT_EQ(Remove("key Y\n", "C:\\DOS\\UTIL"), 0);
  EXPECT_FALSE(Exists("C/DOS/UTIL"));
  EXPECT_TRUE(Exists("C/DOS"));
}

TEST_F(DirectoryDialogsTest, RenameFieldAndCommands) {
  EXPECT_EQ(Rename("snap first\ntype GAMES\nkey Enter\nsnap asked\nkey y\n", "C:\\WORD"), 0);
  EXPECT_TRUE(Exists("C/GAMES/LETTER.TXT"));
  EXPECT_FALSE(Exists("C/WORD"));
  const testsupport::Snapshot first = Snap("first");
  EXPECT_EQ(first.Text(8, 15, 53), "Enter a new directory name.       Press ESC to Abort.");
  EXPECT_EQ(first.Text(15, 1, 31), "║  Old Directory Name: C:\\WORD ");
  EXPECT_EQ(first.Text(19, 1, 26), "║  New Directory Name: C:\\");
  EXPECT_EQ(first.Attr(19, 26), ui::TitleColor);
  for (int col = 27; col <= 34; ++col) EXPECT_EQ(first.Attr(19, col), 0x70) << "the field from column 27";
  EXPECT_EQ(first.Attr(19, 35), ui::FrameColor);
  const testsupport::Snapshot asked = Snap("asked");
  EXPECT_EQ(asked.Text(21, 4, 28), "New Directory Name: C:\\GAMES");
  // Rename asks on row 23, two rows lower than create and remove, so clicks meant for those would
  // miss here.
  EXPECT_EQ(asked.Text(23, 28, 17), "Continue (Y/N) ? ");
  EXPECT_EQ(C(), "HOME") << "the current directory is put back";
  EXPECT_EQ(platform::kernel::GetCurrentDrive(), treetest::kC);

  EXPECT_EQ(Rename("snap sub\nkey Esc\n", "C:\\DOS\\UTIL"), 1);
  for (int col = 31; col <= 38; ++col) EXPECT_EQ(Snap("sub").Attr(19, col), 0x70) << "under C:\\DOS from column 31";
  EXPECT_EQ(Snap("sub").Text(19, 24, 7), "C:\\DOS\\");
}

TEST_F(DirectoryDialogsTest, RenameCancelsAndFailures) {
  EXPECT_EQ(Rename("", "C:\\"), 1) << "a root";
  EXPECT_EQ(Rename("key Esc\n", "C:\\WORD"), 1);
  EXPECT_EQ(Rename("key Space Space Enter\n", "C:\\WORD"), 1) << "an all-blank name";
  // Tab ends the entry as Enter does. If it did not, the N would go into the field and the script
  // would run out.
  EXPECT_EQ(Rename("type X\nkey Tab\nkey N\n", "C:\\WORD"), 1) << "N";
  EXPECT_TRUE(Exists("C/WORD"));
  EXPECT_EQ(C(), "HOME");

  // A name that exists: 58 printed below the working message; both directories kept.
  // It stays until a key, before the tree is drawn again over it.
  EXPECT_EQ(Rename("type dos\nkey Enter\nkey y\nsnap failed\nkey x\n", "C:\\WORD"), 0);
  EXPECT_EQ(Snap("failed").Text(24, 1, 4), " 58 ");
  EXPECT_EQ(Snap("failed").Text(23, 28, 17), "Continue (Y/N) ? ");
  EXPECT_TRUE(Exists("C/WORD/LETTER.TXT"));
  EXPECT_TRUE(Exists("C/DOS/UTIL"));
  EXPECT_EQ(C(), "HOME");

  // Typing into the eighth cell ends the edit and accepts the name; the extension is kept.
  EXPECT_EQ(Rename("type ABCD.EXT\nkey y\n", "D:\\WORK"), 0);
  EXPECT_TRUE(Exists("D/ABCD.EXT"));
  EXPECT_EQ(platform::kernel::GetCurrentDrive(), treetest::kC) << "the current drive is put back";
  EXPECT_EQ(C(), "HOME");
}

TEST_F(DirectoryDialogsTest, CreateDirectoryItemOnC) {
  // Deliberately incomplete: UTIL, HOME and WORD are absent, so the full list expected later can
  // only come from a new scan.
  WriteHome("CDIRTREE.001", "C:\\DOS\r\n");
  // The literal is split before DOS because a hex escape takes in all hex digits that follow it,
  // and the D would become part of the character.
  WriteHome("CDIRTREE.002", "ROOT\xC4\xBF\r\n     \xC3\xC4" "DOS\r\n");
  EXPECT_TRUE(WithScript("snap box\nkey Down Down Enter\nsnap name\ntype tools\nkey Enter\nsnap asked\nkey y\n", [] {
    ui::MouseReset(ui::MousePresent);
    tree::CreateDirectoryItem();
  }));
  EXPECT_TRUE(Exists("C/TOOLS"));
  EXPECT_EQ(ReadHome("CDIRTREE.001"), "C:\\DOS\r\nC:\\DOS\\UTIL\r\nC:\\HOME\r\nC:\\TOOLS\r\nC:\\WORD\r\n");
  // Only the first line is compared: ROOT, two line characters and the line end are eight bytes.
  EXPECT_EQ(ReadHome("CDIRTREE.002").substr(0, 8), "ROOT\xC4\xBF\r\n");
  EXPECT_EQ(tree::TreePaths[1], "") << "the tables are left empty";
  EXPECT_EQ(tree::TreeLines[2], "");
  const testsupport::Snapshot box = Snap("box");
  EXPECT_EQ(box.Text(15, 5, 20), "╔══════════════════╗");
  EXPECT_EQ(box.Text(16, 7, 15), "Choose Drive to");
  EXPECT_EQ(box.Text(17, 7, 16), "Create Directory");
  EXPECT_EQ(box.Attr(16, 7), ui::TitleColor);
  EXPECT_EQ(box.Attr(19, 7), ui::ShadowColor);
  EXPECT_EQ(Snap("name").Attr(16, 21), 0x8F) << "the field after C:\\";
  EXPECT_EQ(Snap("asked").Text(19, 3, 23), "New Directory: C:\\TOOLS");
  // The item leaves all 25 rows blank, so its caller has to draw its own screen again.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(uitest::Chars(row, 1, 80), std::string(80, ' ')) << "cleared, row " << row;
}

TEST_F(DirectoryDialogsTest, CreateDirectoryItemCancelled) {
  WriteHome("CDIRTREE.001", "C:\\DOS\r\n");
  WriteHome("CDIRTREE.002", "ROOT\xC4\xBF\r\n     \xC3\xC4" "DOS\r\n");
  // Four ways out: an empty name, N at the question, Esc in the drive box, and a digit where a
  // drive letter is expected. The tables must be empty after each of them, as after a successful
  // create.
  for (const char* script : {"key Down Down Enter\nkey Enter\n", "key Down Down Enter\ntype x\nkey Enter n\n",
                             "key Esc\n", "key Up Enter\ntype 9\n"}) {
    EXPECT_TRUE(WithScript(script, [] { tree::CreateDirectoryItem(); })) << script;
    EXPECT_FALSE(Exists("C/X")) << script;
    EXPECT_EQ(tree::TreePaths[1], "") << script;
    platform::ShutdownBackend();
  }
}

TEST_F(DirectoryDialogsTest, CreateDirectoryItemOnAnotherDrive) {
  // Up and Enter choose the entry that asks for a drive letter, which the d then answers.
  EXPECT_TRUE(WithScript("key Up Enter\ntype d\ntype new\nkey Enter y\n", [] { tree::CreateDirectoryItem(); }));
  EXPECT_TRUE(Exists("D/NEW"));
  EXPECT_EQ(ReadHome("DIRFILE1.DAT"), "D:\\NEW\r\nD:\\WORK\r\n") << "the drive scanned again after the create";
  EXPECT_FALSE(Exists("C/HOME/CDIRTREE.001")) << "the C: files are not touched";
}

// The commands from the browser: each one ends with the browser started again at the root.
class BrowserCommandsTest : public DirectoryDialogsTest {
 protected:
  std::string Browse(const std::string& script) {
    // Set beforehand so that a browser that returns without storing a path is noticed; Esc, for
    // one, must give an empty string.
    std::string path = "left over";
    if (!WithScript(script, [&] {
          ui::MouseReset(ui::MousePresent);
          tree::TreeBrowser("C:", path, treeEnd_);
        }))
      return "<ran out>";
    // The angle brackets cannot occur in a DOS path, so this is never mistaken for a directory the
    // browser returned.
    return path;
  }
  void SetUp() override {
    // Has to come first: it makes the directories that the scan below puts into the tree files,
    // and those files are then loaded into the tables.
    DirectoryDialogsTest::SetUp();
    int treeEnd = 0;
    tree::UpdateTreeFiles();
    tree::LoadTreeFiles("C:", treeEnd);
    treeEnd_ = treeEnd;
  }
  int treeEnd_ = 0;
};

// Entries count from 1, with the root first, and the end value is one past the last: five entries
// give 6. Entry n is drawn on row n + 4, so the root is on row 5 and WORD, the fifth, on row 9.
TEST_F(BrowserCommandsTest, CreateReloadsTheTree) {
  // Entries: root, \DOS, \DOS\UTIL, \HOME, \WORD.
  EXPECT_EQ(treeEnd_, 6);
  // NEW sorts before UTIL and takes entry 3. After the reload the highlight is on the root again,
  // so three Downs pass \DOS and \DOS\NEW and reach \DOS\UTIL.
  EXPECT_EQ(Browse("key Down c\ntype new\nkey Enter y\nsnap again\nkey Down Down Down Enter\n"), "C:\\DOS\\UTIL");
  EXPECT_TRUE(Exists("C/DOS/NEW"));
  EXPECT_EQ(treeEnd_, 7);
  EXPECT_EQ(tree::TreePaths[3], "\\DOS\\NEW");
  const testsupport::Snapshot again = Snap("again");
  EXPECT_EQ(again.Attr(5, 2), 0x70) << "the highlight back on the root";
  EXPECT_EQ(again.Text(7, 1, 16), "      │   └─NEW ");
  EXPECT_EQ(ReadHome("CDIRTREE.001"), "C:\\DOS\r\nC:\\DOS\\NEW\r\nC:\\DOS\\UTIL\r\nC:\\HOME\r\nC:\\WORD\r\n");
}

TEST_F(BrowserCommandsTest, CancelledCommandsStartAgainWithoutReloading) {
  WriteHome("CDIRTREE.001", "marker\r\n");  // a reload would rewrite it
  // Each command is opened by key and cancelled in its own way, then two clicks on row 2 open
  // commands that Enter and n cancel. Every restart puts the highlight on the root, so the last
  // Enter returns C:\.
  EXPECT_EQ(Browse("key Down Down C\nkey Enter\nsnap create\nkey Down D\nkey N\nkey Down R\nkey Esc\nclick 2 60\n"
                   "key Enter\nclick 2 68\nkey n\nkey Enter\n"),
            "C:\\");
  EXPECT_EQ(Snap("create").Attr(5, 2), 0x70);
  EXPECT_EQ(ReadHome("CDIRTREE.001"), "marker\r\n");
  // The browser is still waiting for a key when the script ends, which shows that it neither left
  // nor opened a question.
  EXPECT_EQ(Browse("key d\n"), "<ran out>") << "D on the root asks nothing and starts again";
}

TEST_F(BrowserCommandsTest, RemovingADirectoryWithFilesShowsTheErrorThenTheSameTree) {
  // Four Downs reach \WORD, which still holds LETTER.TXT. The Enter answers the error trap, and
  // the Esc then leaves the browser with an empty path.
  EXPECT_EQ(Browse("key Down Down Down Down d y\nsnap error\nkey Enter\nsnap tree\nkey Esc\n"), "");
  const testsupport::Snapshot error = Snap("error");
  EXPECT_EQ(error.Text(23, 5, 35), "Directory or File may already exist");
  EXPECT_EQ(error.Text(24, 5, 31), "or Directory may contain files.");
  EXPECT_EQ(error.Text(23, 45, 34), "Error.  Press <ENTER> to Continue.");
  const testsupport::Snapshot tree = Snap("tree");
  EXPECT_EQ(tree.Text(9, 1, 13), "      ├─WORD ");
  EXPECT_EQ(tree.Attr(5, 2), 0x70);
  EXPECT_TRUE(Exists("C/WORD/LETTER.TXT"));
  EXPECT_EQ(treeEnd_, 6);
}

TEST_F(BrowserCommandsTest, RemovingTheOnlySubdirectoryReturnsTheRoot) {
  // Contents come before the directory that holds them, because fs::remove deletes only empty
  // directories and throws otherwise.
  for (const char* dir : {"DOS/UTIL", "DOS", "WORD/LETTER.TXT", "WORD", "HOME/CDIRTREE.001", "HOME/CDIRTREE.002"})
    fs::remove(scratch_ / ("C/" + std::string(dir)));
  // Only \HOME is left, and it holds the tree files: make D: the drive instead.
  int treeEnd = 0;
  std::string path;
  // D: holds only WORK, the entry below the root. No key follows the y, so a browser that waited
  // on the bare root would run the script out.
  EXPECT_TRUE(WithScript("key Down d y\n", [&] {
    tree::ScanDriveTree("D:", treeEnd);
    tree::TreeBrowser("D:", path, treeEnd);
  }));
  EXPECT_FALSE(Exists("D/WORK"));
  // One past the root, the single entry left.
  EXPECT_EQ(treeEnd, 2);
  EXPECT_EQ(path, "D:\\") << "the browser returned the root at once after the reload";
}

}  // namespace
