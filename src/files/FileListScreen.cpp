#include "files/FileListScreen.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/DirectorySearch.h"
#include "dos/DriveServices.h"
#include "files/CommandTarget.h"
#include "files/CopyMarkedFiles.h"
#include "files/FileCommands.h"
#include "files/DeleteMarkedFiles.h"
#include "files/FileList.h"
#include "rt/Console.h"
#include "rt/Format.h"
#include "rt/Keyboard.h"
#include "rt/PollBound.h"
#include "rt/TextFiles.h"
#include "rt/WindowTitle.h"
#include "rt/UCase.h"
#include "ui/ColorScheme.h"
#include "ui/DriveChecks.h"
#include "ui/Frames.h"
#include "ui/Mouse.h"
#include "ui/PrintAt.h"

namespace files {

namespace {

using ui::kBlack;
using ui::PrintAt;
using ui::kWhite;

constexpr int kGrey = 8;
constexpr int kReverseFore = 0, kReverseBack = 7;

// Screen layout.
constexpr int kPathRow = 1, kPathCol = 4;
constexpr int kCommandRow = 3, kCommandCol = 3;
constexpr int kRuleRow = 4, kRuleCol = 3, kRuleLength = 76;
constexpr int kKeysRow = 5;
constexpr int kHeaderRow = 7;
constexpr int kFirstListRow = 8, kListWindowBottom = 18;
constexpr int kNameCol = 6;
constexpr int kMarkCol = 4;
constexpr int kTotalsWindowTop = 19, kTotalsWindowBottom = 25;
constexpr int kTotalsHeaderRow = 20, kTotalsRow = 21, kDiskRow = 23, kTotalsCol = 4, kFreeCol = 46;

const std::string kCommandBar =
    "(Esc) (C)opy (D)elete (R)ename (S)tart (V)iew (E)dit (Q)uery (U)pdate (F)ix";
const std::string kHeader = "     Filename Ext  Size     Date      Time       Attribute";
const std::string kTotalsHeader =
    "Files       Bytes            Marked       Bytes Marked     Bytes Un-Marked";
const std::string kTotalsPicture =
    "###        #########,        ###         #########,        #########,";
// The same fields widened to the left, each figure ending in the same column: for totals
// whose overflow form would run into the frame's right edge (two of a gigabyte or more).
const std::string kWideTotalsPicture =
    "### ################,        ###  ################, ################,";
constexpr int kTotalsLastCol = 79;
const std::string kDiskPicture = "##########, Bytes";
// Figures of a gibibyte and more (every host drive) in a field wide enough for them, in
// place of the picture's overflow form.
const std::string kLargeDiskPicture = "############, Bytes";
constexpr std::uint32_t kLargeDisk = 1000000000;
const std::string kNamePictureWithExt = "\\       \\\\  \\ ######  \\\\-\\\\-\\\\   ##:##:##   &";
const std::string kNamePicture = "\\       \\     ######  \\\\-\\\\-\\\\   ##:##:##   &";

struct Label {
  int col;
  const char* text;
};
// Over-printed key names.
const std::vector<Label> kCommandKeys = {{4, "Esc"}, {10, "C"}, {17, "D"}, {26, "R"}, {35, "S"},
                                         {43, "V"},  {50, "E"}, {57, "Q"}, {65, "U"}, {74, "F"}};
const std::vector<Label> kGreyBarWhite = {{3, "(Esc)"}, {49, "(E)dit (Q)uery (U)pdate"}};
const std::vector<Label> kGreyBarKeys = {{4, "Esc"}, {50, "E"}, {57, "Q"}, {65, "U"}};
const std::vector<Label> kMarkingTexts = {{3, "(Up)"},
                                          {8, "(Dn)"},
                                          {13, "(space bar> Mark/Un-Mark"},
                                          {39, "(+> Mark All"},
                                          {53, "(-> Un-Mark All"}};
const std::vector<Label> kMarkingKeys = {{4, "Up"}, {9, "Dn"}, {14, "Space-bar"}, {40, "+"}, {54, "-"}};

// Keys.
const std::string kEsc(1, '\x1B');
const std::string kUp("\0H", 2);
const std::string kDown("\0P", 2);
constexpr char kSpace = ' ';

// Mouse hot spots: a left click at MouseY = y with low < MouseX < high gives the key.
struct HotSpot {
  int y, low, high;
  std::string key;
};
const std::vector<HotSpot> kHotSpots = {
    {16, 15, 49, kEsc},       {16, 63, 105, "C"},  {16, 119, 177, "D"}, {16, 191, 249, "R"},
    {16, 263, 313, "S"},      {16, 327, 369, "V"}, {16, 383, 425, "E"}, {16, 439, 489, "Q"},
    {16, 503, 561, "U"},      {16, 575, 609, "F"}, {32, 15, 41, kUp},   {32, 55, 81, kDown},
    {32, 95, 281, " "},       {32, 303, 393, "+"}, {32, 415, 529, "-"},
};
constexpr int kLeftButtonAlone = 1;

// Query box.
constexpr int kQueryTop = 11, kQueryBottom = 15, kQueryLeft = 20, kQueryRight = 60;
constexpr int kQueryRow = 13, kQueryCol = 23;
const std::string kAllFiles = "*.*";

void PrintLabels(int row, int colour, const std::vector<Label>& labels) {
  for (const Label& label : labels) PrintAt(row, label.col, colour, label.text);
}

// The last two characters of a number's text with its sign place (" 5", "12", "05" for 105).
std::string TwoDigits(int value) {
  std::string text = std::to_string(value);
  if (text.size() < 2) text.insert(0, 1, ' ');
  return text.substr(text.size() - 2);
}

// Prints the text from the position to column 80, blanks after it, and ends the line.
void PrintWholeRow(std::string text) {
  text.resize(static_cast<std::size_t>(std::max(0, 81 - rt::CursorCol())), ' ');
  rt::Print(text);
  rt::PrintLine();
}

// Why a directory gave no list, by the search's status.
std::string NotFoundReason(int status, const std::string& fileSpec) {
  constexpr int kNoMatch = 2, kNoPath = 3;
  if (status == kListFull) return "More than 500 files match: list fewer with Query.";
  if (status == kNoPath) return "The directory is gone: choose Update Directory Tree.";
  if (status == kNoMatch || status == dos::kSearchNoMoreFiles) return "No file matches " + fileSpec + ".";
  return "The drive cannot be read.";
}

std::string DiskFigure(std::uint32_t bytes) {
  return rt::Picture(bytes < kLargeDisk ? kDiskPicture : kLargeDiskPicture, std::int64_t{bytes});
}

// What a typed filter may name: files of the listed directory only. Anything up to the
// last backslash, slash or colon would make the list show another directory's files under
// this one's prefix, and the commands would then act on other files of the same names.
std::string FilterOnly(const std::string& typed) {
  const std::size_t cut = typed.find_last_of("\\/:");
  return cut == std::string::npos ? typed : typed.substr(cut + 1);
}

// Where the next step of the list goes after a key.
enum class Next { kPoll, kRedraw, kBuild, kRead, kLeave };

class FileListScreen {
 public:
  explicit FileListScreen(std::string& listDir) : listDir_(listDir) {}

  void Run() {
    Show();
    rt::TitleEntry({});
  }

 private:
  void Show() {
    rt::ViewReset();
    rt::Cls();
    list_.FileSpec = kAllFiles;
    if (!listDir_.empty() && (listDir_[0] == 'A' || listDir_[0] == 'B')) {
      int abortFlag = 0;
      ui::TestDriveReady(listDir_, abortFlag);
      if (abortFlag == 1) return;
    }
    Next next = Next::kRead;
    for (;;) {
      if (next == Next::kRead && !Read()) return;
      if (next == Next::kRead || next == Next::kBuild) Build();
      if (next != Next::kPoll) Redraw();
      next = Dispatch(PollKey());
      if (next == Next::kLeave) return;
    }
  }

  // Step 2: the directory read into the list; false when it cannot be listed.
  bool Read() {
    const std::string spec = DirectoryPrefix(listDir_) + list_.FileSpec;
    list_.Reset();
    PrintWholeRow("Reading disk file list.");
    const std::string drive = listDir_.substr(0, 1);
    diskFree_ = dos::DiskFreeBytes(drive);
    diskTotal_ = dos::DiskTotalBytes(drive);
    int status = 0;
    ReadDirectory(spec, kListAttributeMask, list_, status);
    if (status != 0) {
      // Said and held, so that the user learns why the tree comes back instead of a list;
      // the rows are blanked to their end, since they may cross what a Query left.
      PrintWholeRow("File List Not Found.");
      PrintWholeRow(NotFoundReason(status, list_.FileSpec));
      rt::WaitKey();
      return false;
    }
    return true;
  }

  // Step 5: rows 1-7.
  void Build() {
    if (listDir_.size() > 3 && listDir_.back() == '\\') listDir_.pop_back();
    if (ui::MousePresent) ui::MouseSetPosition(ui::MouseX, ui::MouseY);
    rt::ViewReset();
    rt::Cls();
    PrintAt(kPathRow, kPathCol, kWhite, "Path: ");
    rt::Color(ui::TitleColor, kBlack);
    rt::Print(listDir_);
    rt::Color(ui::FrameColor, kBlack);
    ui::DrawDoubleFrame(2, 6, 1, 80);
    PrintAt(kRuleRow, kRuleCol, ui::FrameColor, std::string(kRuleLength, '\xC4'));
    PrintLabels(kKeysRow, kWhite, kMarkingTexts);
    PrintLabels(kKeysRow, ui::AccentColor, kMarkingKeys);
    PrintAt(kHeaderRow, 1, ui::HighlightColor, kHeader);
  }

  void DrawCommandBar() {
    rt::ViewReset();
    if (list_.AnyMarked == 1) {
      PrintAt(kCommandRow, kCommandCol, kWhite, kCommandBar);
      PrintLabels(kCommandRow, ui::AccentColor, kCommandKeys);
    } else {
      PrintAt(kCommandRow, kCommandCol, kGrey, kCommandBar);
      PrintLabels(kCommandRow, kWhite, kGreyBarWhite);
      PrintLabels(kCommandRow, ui::AccentColor, kGreyBarKeys);
    }
  }

  // Waits for the mouse buttons to come up, at most for the bound (the module's count of
  // 5000 polls, about half a second here); a button held longer repeats its key at once on
  // every pass, until the key loop sees it released.
  void WaitForRelease() {
    while (ui::MousePresent) {
      ui::MouseGetState(ui::MouseX, ui::MouseY, ui::MouseButtons);
      if (releaseWaitStarts_) {
        releaseBound_.Restart();
        releaseWaitStarts_ = false;
      }
      if (ui::MouseButtons == 0 || releaseBound_.Expired()) return;
    }
  }

  std::string TotalsLine() const {
    const std::vector<rt::PictureValue> totals = {std::int64_t{list_.FileCount}, list_.TotalBytes,
                                                  std::int64_t{list_.MarkedCount}, list_.MarkedBytes,
                                                  list_.TotalBytes - list_.MarkedBytes};
    std::string line = rt::Picture(kTotalsPicture, totals);
    if (kTotalsCol + static_cast<int>(line.size()) - 1 > kTotalsLastCol) line = rt::Picture(kWideTotalsPicture, totals);
    return line;
  }

  void DrawTotals() {
    rt::Color(kWhite, kBlack);
    rt::View(kTotalsWindowTop, kTotalsWindowBottom);
    rt::Color(ui::FrameColor, kBlack);
    ui::DrawDoubleFrame(19, 24, 1, 80);
    PrintAt(kTotalsHeaderRow, kTotalsCol, ui::HighlightColor, kTotalsHeader);
    PrintAt(kTotalsRow, kTotalsCol, ui::TitleColor, TotalsLine());
    PrintAt(kDiskRow, kTotalsCol, kWhite, "Total Disk Space = ");
    rt::Color(ui::KeyColor, kBlack);
    rt::Print(DiskFigure(diskTotal_));
    PrintAt(kDiskRow, kFreeCol, kWhite, "Free Space = ");
    rt::Color(ui::KeyColor, kBlack);
    rt::Print(DiskFigure(diskFree_));
  }

  // Step 7: one entry line.
  void PrintEntry(int i) {
    const auto slot = static_cast<std::size_t>(i);
    const std::string& name = list_.FileNames[slot];
    const FileEntryInfo& info = list_.FileInfo[slot];
    rt::Locate(kFirstListRow + i - list_.TopIndex, 1);
    rt::Color(ui::KeyColor, kBlack);
    rt::Print(std::to_string(i));
    rt::Tab(kMarkCol);
    rt::Color(ui::TitleColor, kBlack);
    rt::Print(list_.FileMarks[slot]);
    rt::Tab(kNameCol);
    rt::Color(kWhite, kBlack);
    std::vector<rt::PictureValue> values;
    const std::size_t dot = name.find('.');
    values.emplace_back(name.substr(0, dot));
    if (dot != std::string::npos) values.emplace_back(name.substr(dot + 1));
    values.emplace_back(std::int64_t{info.size});
    values.emplace_back(TwoDigits(info.month));
    values.emplace_back(TwoDigits(info.day));
    values.emplace_back(TwoDigits(info.year));
    values.emplace_back(std::int64_t{info.hour});
    values.emplace_back(std::int64_t{info.minute});
    values.emplace_back(std::int64_t{info.second});
    values.emplace_back(list_.FileAttrText[slot]);
    rt::PrintLine(rt::Picture(dot != std::string::npos ? kNamePictureWithExt : kNamePicture, values));
  }

  // Step 6.
  void Redraw() {
    list_.AnyMarked = 0;
    for (int i = 1; i <= list_.FileCount; ++i)
      if (list_.FileMarks[static_cast<std::size_t>(i)] == kMarked) list_.AnyMarked = 1;
    DrawCommandBar();
    WaitForRelease();
    DrawTotals();
    rt::View(kFirstListRow, kListWindowBottom);
    for (int i = list_.TopIndex; i <= list_.BottomIndex && !list_.FileNames[static_cast<std::size_t>(i)].empty(); ++i)
      PrintEntry(i);
    rt::Color(kReverseFore, kReverseBack);
    rt::Locate(list_.CursorRow + kFirstListRow - 1, kNameCol);
    rt::Print(BaseName(list_.FileNames[static_cast<std::size_t>(list_.CurrentIndex())]));
    rt::TitleEntry(DirectoryPrefix(listDir_) + list_.FileNames[static_cast<std::size_t>(list_.CurrentIndex())]);
    if (ui::MousePresent) ui::MouseShow();
  }

  // Step 8: one poll of the keyboard and the mouse; a left click on a hot spot is its key.
  std::string PollKey() {
    std::string key = rt::Inkey();
    if (!ui::MousePresent) return key;
    ui::MouseGetState(ui::MouseX, ui::MouseY, ui::MouseButtons);
    if (ui::MouseButtons == 0) releaseWaitStarts_ = true;
    if (ui::MouseButtons != kLeftButtonAlone) return key;
    for (const HotSpot& spot : kHotSpots)
      if (ui::MouseY == spot.y && ui::MouseX > spot.low && ui::MouseX < spot.high) key = spot.key;
    return key;
  }

  Next Dispatch(std::string key) {
    if (key.size() == 1) key = rt::UCase(key);
    const bool marked = list_.AnyMarked == 1;
    if (key == "U") {
      rt::Color(kWhite, kBlack);
      ui::MouseHide();
      return Next::kRead;
    }
    if (key == "Q") return Query();
    if (key == kDown) return MoveDown();
    if (key == kUp) return MoveUp();
    if (key == std::string(1, kSpace)) {
      ToggleMark();
      return MoveDown();
    }
    if (key == "+") return MarkAll("*");
    if (key == "-") return MarkAll("");
    if (key == kEsc) return Leave();
    if (key == "E") return Command([&] { Edit(list_.FileMarks, list_.FileNames, list_.FileCount, listDir_); }, Next::kRead);
    if (!marked) return Next::kPoll;
    if (key == "C")
      return Command([&] {
        CopyMarkedFiles(list_.FileMarks, list_.FileNames, list_.FileCount, listDir_, targetPath_, list_.MarkedBytes,
                        list_.MarkedCount);
        rt::Cls();
      }, Next::kBuild);
    if (key == "D")
      return Command([&] { DeleteMarkedFiles(list_.FileMarks, list_.FileNames, list_.FileCount, listDir_); },
                     Next::kRead);
    if (key == "R") return Command([&] { Rename(list_.FileMarks, list_.FileNames, list_.FileCount, listDir_); }, Next::kRead);
    if (key == "S") return Command([&] { Start(list_.FileMarks, list_.FileNames, list_.FileCount, listDir_); }, Next::kBuild);
    if (key == "V") return Command([&] { View(list_.FileMarks, list_.FileNames, list_.FileCount, listDir_); }, Next::kBuild);
    if (key == "F") return Command([&] { Fix(list_.FileMarks, list_.FileNames, list_.FileCount, listDir_); }, Next::kBuild);
    return Next::kPoll;
  }

  template <typename Run>
  Next Command(Run run, Next afterwards) {
    ui::MouseHide();
    rt::ViewReset();
    rt::Cls();
    run();
    return afterwards;
  }

  Next Leave() {
    ui::MouseHide();
    rt::ViewReset();
    rt::Cls();
    list_.MarkedBytes = 0;
    rt::CloseAllText();
    list_.FileNames.clear();
    list_.FileMarks.clear();
    rt::Color(kWhite, kBlack);
    return Next::kLeave;
  }

  // Step 9.
  Next Query() {
    ui::MouseHide();
    list_.FileSpec.clear();
    rt::Color(ui::TitleColor, kBlack);
    ui::DrawDoubleFrame(kQueryTop, kQueryBottom, kQueryLeft, kQueryRight);
    PrintAt(kQueryRow, kQueryCol, ui::AccentColor, "Enter File Spec.: ");
    rt::Color(ui::HighlightColor, kBlack);
    list_.FileSpec = FilterOnly(rt::LineInput());
    if (list_.FileSpec.empty()) list_.FileSpec = kAllFiles;
    rt::Color(kWhite, kBlack);
    return Next::kRead;
  }

  // Step 10.
  Next MoveDown() {
    ui::MouseHide();
    if (++list_.CursorRow > PageSize) {
      list_.CursorRow = PageSize;
      ++list_.TopIndex;
      ++list_.BottomIndex;
      if (list_.BottomIndex > list_.FileCount) {
        --list_.TopIndex;
        --list_.BottomIndex;
      }
    }
    if (list_.CursorRow > list_.FileCount) --list_.CursorRow;
    return Next::kRedraw;
  }

  Next MoveUp() {
    ui::MouseHide();
    if (--list_.CursorRow < 1) {
      list_.CursorRow = 1;
      --list_.TopIndex;
      --list_.BottomIndex;
      if (list_.TopIndex < 1) {
        ++list_.TopIndex;
        ++list_.BottomIndex;
      }
    }
    return Next::kRedraw;
  }

  // Step 11.
  void ToggleMark() {
    const auto slot = static_cast<std::size_t>(list_.CurrentIndex());
    const std::int64_t size = list_.FileInfo[slot].size;
    if (list_.FileMarks[slot] == kMarked) {
      list_.FileMarks[slot].clear();
      --list_.MarkedCount;
      list_.MarkedBytes -= size;
    } else {
      list_.FileMarks[slot] = kMarked;
      ++list_.MarkedCount;
      list_.MarkedBytes += size;
    }
  }

  Next MarkAll(const std::string& mark) {
    ui::MouseHide();
    for (int i = 1; i <= list_.FileCount; ++i) list_.FileMarks[static_cast<std::size_t>(i)] = mark;
    list_.MarkedCount = mark.empty() ? 0 : list_.FileCount;
    list_.MarkedBytes = mark.empty() ? 0 : list_.TotalBytes;
    return Next::kRedraw;
  }

  std::string& listDir_;
  FileList list_;
  // Filled by Copy; kept from one Copy to the next and never read here.
  std::string targetPath_;
  std::uint32_t diskFree_ = 0;
  std::uint32_t diskTotal_ = 0;
  rt::PollBound releaseBound_;
  bool releaseWaitStarts_ = true;  // the next wait for the release starts the bound afresh
};

}  // namespace

void ShowFileList(std::string& listDir) { FileListScreen(listDir).Run(); }

}  // namespace files
