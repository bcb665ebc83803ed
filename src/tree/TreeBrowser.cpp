/*
 * Shows the loaded tree tables as a scrolling list and turns keys and clicks into moves, a choice
 * or a directory command. Run repeats one cycle: Start draws the fixed parts and goes back to the
 * root, Browse polls until there is a result, and RunCommand opens the dialog and reloads the
 * tables. The highlighted entry is not stored but worked out from first_ and cursor_, and the same
 * index serves TreePaths and TreeLines. The caller's path and tree bound are written through
 * references.
 */
#include "tree/TreeBrowser.h"

#include <string_view>

#include "rt/Console.h"
#include "rt/Keyboard.h"
#include "rt/PollBound.h"
#include "rt/WindowTitle.h"
#include "tree/DirectoryDialogs.h"
#include "tree/RenameDirectoryDialog.h"
#include "tree/ShortenedPath.h"
#include "tree/TreeFiles.h"
#include "tree/TreeTables.h"
#include "ui/ColorScheme.h"
#include "ui/Frames.h"
#include "ui/Mouse.h"

namespace tree {

namespace {

constexpr int kListRows = 16;
// The list fills rows 5-20; the text window reaches one row further, to 21.
constexpr int kListTop = 5, kWindowBottom = 21;
constexpr int kLineColumn = 2;
constexpr std::size_t kLineWidth = 79;  // columns 2-80; longer lines are cut, not wrapped
constexpr int kPathRow = 23;
constexpr int kPathColumn = 16;      // after "Your Choice: "
constexpr int kLastPathColumn = 79;  // a long path stops inside the frame
constexpr int kBarRow = 2;
// Below the frame of "Your Choice:", when the tables could not take the whole tree.
constexpr int kCutNoteRow = 25, kCutNoteColumn = 3;
// 399 is entries 2-400 of the tables, so this text has to change together with kLastTreeEntry.
constexpr std::string_view kCutNote = "The tree holds only the first 399 directories of this drive.";
constexpr int kBarMouseY = 8;
constexpr int kLeftButtonAlone = 1;

const std::string kBar = "(Esc) (Up) (Dn) <ENTER>            Directory: (R)ename (C)reate (D)elete";
struct BarWord {
  int column;
  std::string_view text;
};
// The columns follow from kBar being printed at column 3: its "(" stands there and "Esc" starts at
// 4. A change to the bar's text moves these and kBarRanges too.
constexpr BarWord kBarWords[] = {{4, "Esc"}, {10, "Up"}, {15, "Dn"}, {20, "ENTER"}, {50, "R"}, {59, "C"}, {68, "D"}};

enum Command { kNone = 0, kCreate = 1, kRemove = 2, kRename = 3 };

// What a click on the command bar does, by MouseX (virtual pixels, both ends included).
enum class BarAction { kNothing, kLeave, kUp, kDown, kChoose, kRename, kCreate, kRemove };
struct BarRange {
  int from, to;
  BarAction action;
};
// Column c of the screen is at pixel (c - 1) * 8, so "(Esc)" in columns 3-7 gives 16-48 and
// "(R)ename" in columns 49-56 gives 384-440.
constexpr BarRange kBarRanges[] = {
    {16, 48, BarAction::kLeave},   {64, 88, BarAction::kUp},       {104, 128, BarAction::kDown},
    {144, 192, BarAction::kChoose}, {384, 440, BarAction::kRename}, {456, 512, BarAction::kCreate},
    {528, 584, BarAction::kRemove},
};

const std::string kEnter = "\r", kEsc = "\x1B";
// The length is given because the text starts with a zero character, at which a plain literal
// would end.
const std::string kUp = std::string("\0H", 2), kDown = std::string("\0P", 2);

BarAction ClickedBarAction() {
  if (!ui::MousePresent || ui::MouseButtons != kLeftButtonAlone || ui::MouseY != kBarMouseY) return BarAction::kNothing;
  for (const BarRange& range : kBarRanges)
    if (ui::MouseX >= range.from && ui::MouseX <= range.to) return range.action;
  return BarAction::kNothing;
}

int CommandForKey(const std::string& key) {
  if (key == "C" || key == "c") return kCreate;
  if (key == "D" || key == "d") return kRemove;
  if (key == "R" || key == "r") return kRename;
  return kNone;
}

// An index outside the tables draws as an empty line. The result points into TreeLines, so it must
// be used before the tables change.
std::string_view DrawnLine(int entry) {
  if (entry < 0 || entry >= kTreeEntries) return {};
  return std::string_view(TreeLines[static_cast<std::size_t>(entry)]).substr(0, kLineWidth);
}

class Browser {
 public:
  Browser(const std::string& drive, std::string& path, int& treeEnd) : drive_(drive), path_(path), treeEnd_(treeEnd) {}

  void Run() {
    for (;;) {
      // Tested on every pass, not just at entry, because a removal can leave the drive with no
      // subdirectories.
      if (treeEnd_ == kFirstDirectoryEntry) {
        path_ = drive_ + "\\";
        return;
      }
      Start();
      const int command = Browse();
      if (command == kNone) return;
      RunCommand(command);
    }
  }

 private:
  int Highlighted() const { return first_ + cursor_ - 1; }

  std::string CurrentPath() const {
    const int entry = Highlighted();
    // The root needs its own case: its table entry holds the drive text, not a path. Other entries
    // are joined to the drive, "C:" and "\DOS\UTIL" giving "C:\DOS\UTIL".
    if (entry == kRootEntry) return drive_ + "\\";
    if (entry < 0 || entry >= kTreeEntries) return drive_;
    return drive_ + TreePaths[static_cast<std::size_t>(entry)];
  }

  void Start() {
    // A reload may have shortened the list, so an old position could lie past its end.
    first_ = 1;
    cursor_ = 1;
    rt::ViewReset();
    rt::Color(ui::FrameColor, ui::kBlack);
    ui::DrawDoubleFrame(1, 3, 1, 80);
    rt::Locate(kBarRow, 3);
    rt::Color(ui::kWhite, ui::kBlack);
    rt::Print(kBar);
    rt::Color(ui::AccentColor, ui::kBlack);
    for (const BarWord& word : kBarWords) {
      rt::Locate(kBarRow, word.column);
      rt::Print(word.text);
    }
    if (TreeCut) {
      rt::Locate(kCutNoteRow, kCutNoteColumn);
      rt::Color(ui::TitleColor, ui::kBlack);
      rt::Print(kCutNote);
    }
    if (ui::MousePresent) ui::MouseSetPosition(ui::MouseX, ui::MouseY);
    releaseWaitStarts_ = true;
  }

  // A button still down from the last move is waited for, up to the bound; held longer,
  // every pass moves again at once (the auto-repeat of a held "(Up)" or "(Dn)").
  void WaitForRelease() {
    do {
      ui::MouseGetState(ui::MouseX, ui::MouseY, ui::MouseButtons);
      // The bound restarts only for the first wait after a release. Once it has run out, later
      // waits take one reading and return, which lets a held button repeat.
      if (releaseWaitStarts_) {
        releaseBound_.Restart();
        releaseWaitStarts_ = false;
      }
    } while (ui::MouseButtons != 0 && !releaseBound_.Expired());
  }

  void Redraw() {
    WaitForRelease();
    // The frame below lies in rows 22-24, outside the list window that the previous Redraw left
    // set.
    rt::ViewReset();
    const std::string path = CurrentPath();
    rt::Color(ui::FrameColor, ui::kBlack);
    ui::DrawDoubleFrame(22, 24, 1, 80);
    rt::Locate(kPathRow, 3);
    rt::Color(ui::kWhite, ui::kBlack);
    rt::Print("Your Choice: ");
    rt::Color(ui::TitleColor, ui::kBlack);
    // The field is columns 16-79, so the path gets 64 characters; the title entry below receives
    // it whole.
    rt::Print(PathTail(path, kLastPathColumn - kPathColumn + 1));
    rt::TitleEntry(path);
    rt::View(kListTop, kWindowBottom);
    rt::Color(ui::TreeColor, ui::kBlack);
    // Comes after View so that the clearing stays within the list window and spares the bar and
    // the path frame.
    rt::Cls();
    for (int line = 0; line < kListRows; ++line) {
      rt::Locate(kListTop + line, kLineColumn);
      rt::Print(DrawnLine(first_ + line));
    }
    rt::Color(ui::kBlack, ui::kWhite);
    rt::Locate(kListTop + cursor_ - 1, kLineColumn);
    // The highlighted line is printed a second time, in swapped colours, over its plain copy.
    rt::Print(DrawnLine(Highlighted()));
    if (ui::MousePresent) ui::MouseShow();
  }

  void MoveDown() {
    if (++cursor_ > kListRows) {
      cursor_ = kListRows;
      // With treeEnd_ 20 the entries are 1-19: first_ stops at 4, where the last row shows entry 4
      // + 15 = 19.
      if (first_ + kListRows < treeEnd_) ++first_;  // the last shown entry stays within TreeEnd - 1
    }
    // Matters for lists shorter than the window: with treeEnd_ 5, a step from row 4 to 5 is taken
    // back to 4.
    if (cursor_ > treeEnd_ - 1) --cursor_;
  }

  void MoveUp() {
    if (--cursor_ < 1) {
      cursor_ = 1;
      if (first_ > 1) --first_;
    }
  }

  void Leave(std::string path) {
    rt::TitleEntry({});
    ui::MouseHide();
    rt::ViewReset();
    rt::Color(ui::kWhite, ui::kBlack);
    path_ = std::move(path);
  }

  // Redraws and polls until the user chooses, leaves (kNone, path_ set) or asks for a
  // directory command (its number).
  int Browse() {
    Redraw();
    for (;;) {
      std::string key = rt::Inkey();
      if (ui::MousePresent) {
        ui::MouseGetState(ui::MouseX, ui::MouseY, ui::MouseButtons);
        // A release seen while polling counts as well, so the next press gets a full wait before
        // it repeats.
        if (ui::MouseButtons == 0) releaseWaitStarts_ = true;
      }
      int command = kNone;
      switch (ClickedBarAction()) {
        case BarAction::kLeave:
          Leave({});
          return kNone;
        case BarAction::kChoose:
          Leave(CurrentPath());
          return kNone;
        case BarAction::kUp:
          // Clicks on the arrows become the matching keys and replace what was typed in this pass,
          // so both share the move code below.
          key = kUp;
          break;
        case BarAction::kDown:
          key = kDown;
          break;
        case BarAction::kRename:
          command = kRename;
          break;
        case BarAction::kCreate:
          command = kCreate;
          break;
        case BarAction::kRemove:
          command = kRemove;
          break;
        case BarAction::kNothing:
          break;
      }
      if (key == kDown || key == kUp) {
        key == kDown ? MoveDown() : MoveUp();
        Redraw();
        continue;
      }
      if (key == kEnter) {
        Leave(CurrentPath());
        return kNone;
      }
      if (key == kEsc) {
        Leave({});
        return kNone;
      }
      // A typed command letter takes precedence over a command clicked in the same pass.
      if (const int typed = CommandForKey(key)) command = typed;
      if (command != kNone) return command;
    }
  }

  void RunCommand(int command) {
    ui::MouseHide();
    rt::ViewReset();
    rt::Color(ui::kWhite, ui::kBlack);
    // Taken before the dialog and the reload, since the highlight refers to entries of the tables
    // as they are now.
    std::string path = CurrentPath();
    int cancelled = 0;
    switch (command) {
      case kCreate:
        CreateDirectoryDialog(path, cancelled);
        break;
      case kRemove:
        RemoveDirectoryDialog(path, cancelled);
        break;
      case kRename:
        RenameDirectoryDialog(path, cancelled);
        break;
    }
    if (!cancelled) {
      // Redraw prints sixteen rows whatever treeEnd_ is, so after a removal, lines of the old,
      // longer list would still show below the new one. A cancelled dialog leaves the tables
      // alone.
      if (command != kCreate) ClearTreeTables();
      ReloadTree(path, drive_, treeEnd_);
    }
    rt::Color(ui::kWhite, ui::kBlack);
  }

  // The three references belong to the caller and must outlive the Browser; TreeBrowser below uses
  // it within a single expression.
  const std::string& drive_;
  std::string& path_;
  int& treeEnd_;
  int first_ = 1;   // the entry on the first list row; the last shown is first_ + 15
  int cursor_ = 1;  // the highlighted row of the list, 1-16
  rt::PollBound releaseBound_;
  bool releaseWaitStarts_ = true;  // the next wait for the release starts the bound afresh
};

}  // namespace

void TreeBrowser(const std::string& drive, std::string& path, int& treeEnd) { Browser(drive, path, treeEnd).Run(); }

}  // namespace tree
