/*
 * Runs the file finder's screens in a loop: a pattern box, a drive menu, the search with its
 * progress box, then a paged list of matches with a details box over it. FinderMain moves from one
 * to the next, and SearchDrives gathers the matches, the drives that were not ready and whether
 * the user stopped into one SearchOutcome, which the list only reads. Mouse clicks are turned into
 * the same key strings the keyboard gives, so the list handles both in one chain of tests. The
 * screens draw over one another, so whoever closes a box has to redraw what lay under it.
 */
#include "Finder.h"

#include <string_view>

#include "DiskGeometry.h"
#include "ResultPages.h"
#include "PatternField.h"
#include "platform/drives/DriveMap.h"
#include "platform/kernel/DosKernel.h"
#include "platform/pc/Idle.h"
#include "rt/Console.h"
#include "rt/Keyboard.h"
#include "rt/Process.h"
#include "rt/RunTimeErrors.h"
#include "ui/Backdrop.h"
#include "ui/ColorScheme.h"
#include "ui/ColorSchemeSelect.h"
#include "ui/Configuration.h"
#include "ui/Frames.h"
#include "ui/LaunchTag.h"
#include "ui/Menu.h"
#include "ui/Mouse.h"
#include "ui/PrintAt.h"

namespace tormelik {

namespace {

namespace kernel = platform::kernel;
using ui::PrintAt;

constexpr const char* kNotLaunchedText = "This module can only be used as part of quorvane ZOLT (TM) V5.1";
constexpr int kNotLaunched = 1, kDone = 0;
constexpr int kInvertingPointer = -2;

const std::string kEsc = "\x1B", kEnter = "\r";
// Keys without a character of their own arrive as two characters, the first a NUL. The explicit
// length is needed because a string built from the bare literal would end at that NUL.
const std::string kUp = std::string("\0H", 2), kDown = std::string("\0P", 2);
const std::string kPageUp = std::string("\0I", 2), kPageDown = std::string("\0Q", 2);
const std::string kHome = std::string("\0G", 2), kEnd = std::string("\0O", 2);

// The pattern box.
constexpr int kPatternTop = 3, kPatternBottom = 9, kPatternLeft = 16, kPatternRight = 64;
constexpr int kPatternTitleRow = 4, kPatternTitleColumn = 32, kPatternRow = 6, kPatternLabelColumn = 19, kPatternFieldColumn = 31;
constexpr int kPatternWildcardRow = 7, kPatternHelpRow = 8;
// Eight characters, a dot and three more.
constexpr int kPatternLength = 12;
constexpr std::size_t kHintWidth = kPatternRight - kPatternLabelColumn - 1;
const std::string kTitle = "Locate A File(s)";
const std::string kWildcardHint = "* and ? are wildcards: *.TXT, REPORT?.*";

// The drive menu.
const std::string kDriveMenuTitle = " Search Drives";
const std::string kAllDrives = " All Ready Drives ";
constexpr int kDriveMenuRow = 14, kDriveMenuColumn = 31;
// Drives past the seventh cannot be picked singly, but the item for all drives still covers them.
constexpr int kMostDriveItems = 7;  // the box ends on row 24

// The search box.
constexpr int kSearchTop = 11, kSearchBottom = 16, kSearchLeft = 6, kSearchRight = 74;
constexpr int kSearchTextColumn = 8, kSearchValueColumn = 17, kSearchValueWidth = 56;
constexpr int kSearchPatternRow = 12, kSearchDirRow = 13, kSearchCountRow = 14, kSearchHelpRow = 15;
constexpr std::int64_t kShowEveryMs = 25;

// The list of matches.
constexpr int kListTop = 2, kListBottom = 22, kHeaderRow = 3, kFirstLine = 4, kNotReadyRow = 23, kCommandRow = 24;
constexpr std::size_t kPageLines = kListBottom - kFirstLine;  // 18
// The width is the sum of what MatchLine joins: path 54, a space, size 11, two spaces and date 8
// make 76.
constexpr int kLineColumn = 3, kLineWidth = 76;
constexpr int kLeftButtonAlone = 1, kPixelsPerCell = 8;

// The command bar's pieces: "(" key ")" words, and the key a click on the piece stands for.
struct CommandSpot {
  std::string_view key, words;
  std::string_view clicked;
};
// DrawListFrame prints the bar from this table and ClickedKey measures it from the same table, so
// changed wording moves the click areas along with it. An empty clicked means that the piece has
// no single key.
const CommandSpot kCommandSpots[] = {
    {"ESC", " Quit  ", "\x1B"},
    {"N", " New search  ", "N"},
    {"PgUp/PgDn", " Page  ", ""},
    {"\x18\x19", " Move", ""},
};
constexpr std::size_t kPathWidth = 54, kSizeWidth = 11;
const std::string kDetailsHint = "(ENTER) Details";
constexpr int kDetailsHintColumn = 64;

// The details of a found file, in a box over the list.
constexpr int kDetailsTop = 7, kDetailsBottom = 17, kDetailsLeft = 6, kDetailsRight = 75;
constexpr int kDetailsTitleRow = 8, kDetailsFirstRow = 10, kDetailsKeysRow = 16;
constexpr int kDetailsLabelColumn = 9, kDetailsValueColumn = 22;
constexpr std::size_t kDetailsValueWidth = kDetailsRight - kDetailsValueColumn - 1;
const std::string kViewer = "POVILARN ";

void IgnoreError(int) {}

// A key hint: "(" white, the key in AccentColor, ")" and the words white.
void PrintKeyHint(int row, int column, std::string_view key, std::string_view words) {
  // The cursor stays behind the last word, and callers read its column to place the next hint.
  PrintAt(row, column, ui::kWhite, "(");
  rt::Color(ui::AccentColor, ui::kBlack);
  rt::Print(key);
  rt::Color(ui::kWhite, ui::kBlack);
  rt::Print(")");
  rt::Print(words);
}

// The shadow lies one row lower and two columns further right than the box. It comes first because
// the two overlap and the frame has to end up on top.
void ShadowedBox(int top, int bottom, int left, int right) {
  rt::Color(ui::FrameColor, ui::kBlack);
  ui::ShadeRect(top + 1, left + 2, bottom + 1, right + 2, ui::ShadowColor);
  ui::DrawDoubleFrame(top, bottom, left, right);
}

// Gives back exactly width characters. A long text keeps its first three and its end, so a path
// still shows its drive and file name: "C:\LONG\NAME.TXT" in 10 becomes "C:\....TXT". The width
// must be at least 6, or the subtraction wraps around.
std::string Fitted(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text + std::string(width - text.size(), ' ');
  return text.substr(0, 3) + "..." + text.substr(text.size() - (width - 6));
}

void DrawPatternBox() {
  ShadowedBox(kPatternTop, kPatternBottom, kPatternLeft, kPatternRight);
  PrintAt(kPatternTitleRow, kPatternTitleColumn, ui::TitleColor, kTitle);
  PrintAt(kPatternRow, kPatternLabelColumn, ui::PromptColor, "File Spec:");
  PrintAt(kPatternWildcardRow, kPatternLabelColumn, ui::PromptColor, kWildcardHint);
  PrintKeyHint(kPatternHelpRow, kPatternLabelColumn, "ENTER", " Search   ");
  PrintKeyHint(kPatternHelpRow, rt::CursorCol(), "ESC", " Quit");
  rt::Locate(kPatternRow, kPatternFieldColumn);
}

// The drives to search: every mapped one, or the one picked. False on Esc.
bool ChooseDrives(std::vector<int>& drives) {
  std::vector<int> mapped;
  for (int d = 0; d < kernel::kDriveLetters; ++d)
    if (kernel::DriveMapped(d)) mapped.push_back(d);
  std::vector<std::string> items{kAllDrives};
  for (std::size_t i = 0; i < mapped.size() && i < kMostDriveItems; ++i) {
    std::string item = " " + kernel::DriveName(mapped[i]) + " Drive";
    // Padded to the length of the first item, so that all the items are equally wide.
    item.resize(kAllDrives.size(), ' ');
    items.push_back(item);
  }
  for (;;) {
    // The menu takes the number of items in count and returns the choice in it, so both variables
    // are set afresh each round.
    int count = static_cast<int>(items.size());
    int row = kDriveMenuRow;
    ui::ChooseFromMenu(items, kDriveMenuTitle, count, row, kDriveMenuColumn);
    if (count == 0) return false;
    // A result that is no item shows the menu again.
    if (count < 0 || count > static_cast<int>(items.size())) continue;
    // Item 1 is all drives, so the single drives start at 2: with A and C mapped, choice 3 is
    // mapped[1], drive C.
    drives = count == 1 ? mapped : std::vector<int>{mapped[static_cast<std::size_t>(count - 2)]};
    return true;
  }
}

// Shows the progress of a search and listens for Esc. One object serves all the drives of a
// search, so the time of the last display carries over from drive to drive.
class SearchScreen final : public SearchProgress {
 public:
  explicit SearchScreen(const std::string& pattern) {
    ShadowedBox(kSearchTop, kSearchBottom, kSearchLeft, kSearchRight);
    PrintAt(kSearchPatternRow, kSearchTextColumn, ui::TitleColor, "Searching for ");
    rt::Color(ui::ValueColor, ui::kBlack);
    rt::Print(pattern);
    PrintAt(kSearchDirRow, kSearchTextColumn, ui::PromptColor, "In:");
    PrintAt(kSearchCountRow, kSearchTextColumn, ui::PromptColor, "Found:");
    PrintKeyHint(kSearchHelpRow, kSearchTextColumn, "ESC", " Stop the search");
  }

  bool Entering(const std::string& directory, std::size_t matches) override {
    const std::int64_t now = platform::idle::NowMs();
    // A directory that follows too soon is neither shown nor checked for keys, which keeps drawing
    // from slowing the walk. Esc therefore takes effect at the next directory that is shown.
    if (now - lastShown_ < kShowEveryMs) return true;
    lastShown_ = now;
    Show(directory, matches);
    // Empties the keyboard queue up to an Esc, so other keys pressed meanwhile are dropped.
    for (std::string key = rt::Inkey(); !key.empty(); key = rt::Inkey()) {
      if (key == kEsc) return false;
    }
    return true;
  }

  void Show(const std::string& directory, std::size_t matches) {
    PrintAt(kSearchDirRow, kSearchValueColumn, ui::ValueColor, Fitted(directory, kSearchValueWidth));
    PrintAt(kSearchCountRow, kSearchValueColumn, ui::ValueColor, Fitted(tools::Grouped(matches), 12));
  }

 private:
  // Set one interval back, so that even a clock reading of 0 shows the first directory.
  std::int64_t lastShown_ = -kShowEveryMs;
};

// A DOS date packs the day in bits 0-4, the month in bits 5-8 and the years since 1980 above them.
// 0x2821 holds day 1, month 1 and year 20, and gives "01-01-00".
std::string DateText(std::uint16_t date) {
  const int month = (date >> 5) & 0x0F, day = date & 0x1F, year = (1980 + (date >> 9)) % 100;
  auto two = [](int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); };
  return two(month) + "-" + two(day) + "-" + two(year);
}

// Draws everything that stays the same while paging; the lines and the page number belong to
// DrawPage. It clears the screen, so DrawPage has to follow.
void DrawListFrame(const std::string& pattern, const SearchOutcome& outcome) {
  rt::Color(ui::kWhite, ui::kBlack);
  rt::Cls();
  PrintAt(1, 2, ui::TitleColor, kTitle);
  PrintAt(1, 22, ui::PromptColor, "Spec: ");
  rt::Color(ui::ValueColor, ui::kBlack);
  rt::Print(pattern);
  const std::size_t n = outcome.matches.size();
  PrintAt(1, 42, ui::ValueColor, tools::Grouped(n) + (n == 1 ? " file found" : " files found"));
  if (outcome.stopped) PrintAt(1, rt::CursorCol() + 1, ui::KeyColor, "(search stopped)");
  rt::Color(ui::FrameColor, ui::kBlack);
  ui::DrawDoubleFrame(kListTop, kListBottom, 1, 80);
  PrintAt(kHeaderRow, kLineColumn, ui::PromptColor, "Path");
  // The heading is right-aligned over the sizes: they fill columns 58 to 68, so its four letters
  // start at 65.
  PrintAt(kHeaderRow, kLineColumn + static_cast<int>(kPathWidth) + 1 + static_cast<int>(kSizeWidth) - 4,
          ui::PromptColor, "Size");
  PrintAt(kHeaderRow, kLineColumn + static_cast<int>(kPathWidth + kSizeWidth) + 3, ui::PromptColor, "Date");
  if (!outcome.notReady.empty()) {
    std::string drives;
    for (int d : outcome.notReady) drives += " " + kernel::DriveName(d);
    PrintAt(kNotReadyRow, 2, ui::PromptColor, "Not ready, skipped:");
    rt::Color(ui::ValueColor, ui::kBlack);
    rt::Print(drives);
  }
  int column = 2;
  for (const CommandSpot& spot : kCommandSpots) {
    PrintKeyHint(kCommandRow, column, spot.key, spot.words);
    column = rt::CursorCol();
  }
  if (!outcome.matches.empty()) PrintKeyHint(kNotReadyRow, kDetailsHintColumn, "ENTER", " Details");
}

void DrawPage(const std::string& pattern, const SearchOutcome& outcome, const ResultPages& pages) {
  for (std::size_t line = 0; line < kPageLines; ++line) {
    const int row = kFirstLine + static_cast<int>(line);
    const std::size_t index = pages.top + line;
    rt::Locate(row, 2);
    rt::Color(ui::kWhite, ui::kBlack);
    // Blanks the whole row between the frame sides before anything is printed, so a short last
    // page shows no lines of the page before and an old highlight disappears.
    rt::Print(std::string(kLineWidth + 2, ' '));
    if (index >= outcome.matches.size()) continue;
    const bool lit = index == pages.current;
    rt::Locate(row, kLineColumn);
    rt::Color(lit ? ui::kBlack : ui::kWhite, lit ? ui::kWhite : ui::kBlack);
    rt::Print(MatchLine(outcome.matches[index]));
  }
  if (outcome.matches.empty()) {
    PrintAt(kFirstLine, kLineColumn, ui::KeyColor, "No file matches " + pattern);
  }
  const std::string page = "Page " + std::to_string(pages.Page()) + " of " + std::to_string(pages.Pages());
  // Starts far enough left for the text to end in column 79, however many digits it has.
  PrintAt(kCommandRow, 80 - static_cast<int>(page.size()), ui::PromptColor, page);
}

enum class AfterList { kQuit, kNewSearch };

// A click: the screen cell under the pointer, or row 0 when there was none.
struct Click {
  int row = 0, column = 0;
};

// Polls keyboard and mouse until a key or a left click (taken once the button is let go).
std::string NextKeyOrClick(Click& click) {
  click = {};
  for (;;) {
    const std::string key = rt::Inkey();
    if (!key.empty()) return key;
    if (!ui::MousePresent) continue;
    ui::MouseGetState(ui::MouseX, ui::MouseY, ui::MouseButtons);
    // Any other button, or two held together, is passed over.
    if (ui::MouseButtons != kLeftButtonAlone) continue;
    // Pixels count from 0 and cells from 1, so x = 80 is column 11. The cell is taken before the
    // wait below, which overwrites the mouse variables, so moving the pointer before release
    // changes nothing.
    click = {ui::MouseY / kPixelsPerCell + 1, ui::MouseX / kPixelsPerCell + 1};
    do {
      ui::MouseGetState(ui::MouseX, ui::MouseY, ui::MouseButtons);
    } while (ui::MouseButtons != 0);
    return {};
  }
}

// The key a click stands for: a line of the list chooses it, a key on the command bar is
// that key.
std::string ClickedKey(const Click& click, ResultPages& pages) {
  if (click.row >= kFirstLine && click.row < kFirstLine + static_cast<int>(kPageLines)) {
    const std::size_t index = pages.top + static_cast<std::size_t>(click.row - kFirstLine);
    // Rows below the last match are blank, and a click there changes nothing.
    if (index < pages.count) pages.current = index;
    return {};
  }
  if (click.row != kCommandRow) return {};
  int column = 2;
  for (const CommandSpot& spot : kCommandSpots) {
    // The 2 stands for the brackets. The first piece takes columns 2 to 13 (2 + 3 + 7 characters),
    // so the second starts at 14.
    const int end = column + 2 + static_cast<int>(spot.key.size() + spot.words.size());
    if (click.column >= column && click.column < end) {
      // This piece holds two keys. It starts at column 30, so the bracket, "PgUp" and the slash,
      // up to column 35, page up, and the rest pages down.
      if (spot.key == "PgUp/PgDn") return click.column < column + 1 + 5 ? kPageUp : kPageDown;
      return std::string(spot.clicked);
    }
    column = end;
  }
  return {};
}

// The attribute letters of a file, as the file list shows them.
std::string AttributeLetters(std::uint8_t attributes) {
  struct Bit {
    std::uint8_t mask;
    char letter;
  };
  constexpr Bit kBits[] = {{0x20, 'A'}, {0x02, 'H'}, {0x01, 'R'}, {0x04, 'S'}};
  std::string letters;
  for (const Bit& bit : kBits)
    if (attributes & bit.mask) letters += bit.letter;
  return letters.empty() ? "none" : letters;
}

// A DOS time packs the hour in the top five bits, the minute in the next six and the seconds
// halved in the last five, so the seconds shown are always even. 0x68A5 gives "13:05:10".
std::string TimeText(std::uint16_t time) {
  const int hour = time >> 11, minute = (time >> 5) & 0x3F, second = (time & 0x1F) * 2;
  auto two = [](int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); };
  return two(hour) + ":" + two(minute) + ":" + two(second);
}

// The host's own name of the file (its long name), or a dash where the drive has none.
std::string HostName(const std::string& dosPath) {
  std::string host;
  if (kernel::ToHostPath(dosPath, host) != 0 || host.empty()) return "-";
  // Without a slash the search gives npos, and adding 1 wraps to 0, so the whole name is kept.
  return host.substr(host.find_last_of('/') + 1);
}

void DrawDetails(const Match& match) {
  ShadowedBox(kDetailsTop, kDetailsBottom, kDetailsLeft, kDetailsRight);
  PrintAt(kDetailsTitleRow, kDetailsLabelColumn, ui::TitleColor, "File Details");
  kernel::FindData found;
  // A match carries no attributes, so they are looked up now, with a mask of the same four bits
  // that AttributeLetters tests. If the lookup fails, a dash is shown, while size and date still
  // come from the search.
  const bool there = kernel::FindFirst(match.path, 0x27, found) == 0;
  const std::string lines[][2] = {
      {"DOS path:", match.path},
      {"Host name:", HostName(match.path)},
      {"Size:", tools::Grouped(match.size) + (match.size == 1 ? " byte" : " bytes")},
      {"Date:", DateText(match.date) + "  " + TimeText(match.time)},
      {"Attributes:", there ? AttributeLetters(found.attributes) : "-"},
  };
  int row = kDetailsFirstRow;
  for (const auto& line : lines) {
    PrintAt(row, kDetailsLabelColumn, ui::PromptColor, line[0]);
    PrintAt(row++, kDetailsValueColumn, ui::ValueColor, Fitted(line[1], kDetailsValueWidth));
  }
  PrintKeyHint(kDetailsKeysRow, kDetailsLabelColumn, "V", " View   ");
  PrintKeyHint(kDetailsKeysRow, rt::CursorCol(), "ESC", " Back to the list");
}

// The details of a match until Esc; V shows the file with the viewer and comes back.
void ShowDetails(const Match& match) {
  for (;;) {
    DrawDetails(match);
    std::string key;
    while (key != kEsc && key != "V" && key != "v") key = rt::Inkey();
    if (key == kEsc) return;
    rt::RunCommand(kViewer + match.path);
  }
}

AfterList ShowMatches(const std::string& pattern, const SearchOutcome& outcome) {
  DrawListFrame(pattern, outcome);
  ResultPages pages;
  // Count and page size must be set before the first DrawPage, which takes its page numbers from
  // them.
  pages.count = outcome.matches.size();
  pages.pageSize = kPageLines;
  for (;;) {
    DrawPage(pattern, outcome, pages);
    if (ui::MousePresent) {
      // The pointer is visible only during the wait for input: it is put back at its last known
      // place here and hidden before anything is drawn over it.
      ui::MouseSetPosition(ui::MouseX, ui::MouseY);
      ui::MouseShow();
    }
    Click click;
    std::string key = NextKeyOrClick(click);
    ui::MouseHide();
    if (click.row) key = ClickedKey(click, pages);
    if (key == kEsc) return AfterList::kQuit;
    if (key == "N" || key == "n") return AfterList::kNewSearch;
    if (key == kUp) pages.Up();
    if (key == kDown) pages.Down();
    if (key == kPageUp) pages.PageUp();
    if (key == kPageDown) pages.PageDown();
    if (key == kHome) pages.Home();
    if (key == kEnd) pages.End();
    // The bounds test covers an empty list, where current points at no match and Enter does
    // nothing.
    if (key == kEnter && pages.current < outcome.matches.size()) {
      ShowDetails(outcome.matches[pages.current]);
      // The details box has covered part of the frame, so the frame is drawn again and the next
      // round fills in the page.
      DrawListFrame(pattern, outcome);
    }
  }
}

// Why a pattern is not a file name, in the words the pattern box has room for.
std::string PatternProblem(const std::string& pattern) {
  constexpr std::size_t kNameLength = 8, kExtensionLength = 3;
  const std::size_t dot = pattern.find('.');
  const std::size_t nameLength = dot == std::string::npos ? pattern.size() : dot;
  if (pattern.empty()) return "Type a name to look for, such as *.TXT.";
  if (nameLength == 0) return "A name comes before the dot.";
  if (nameLength > kNameLength) return "At most 8 characters before the dot.";
  // Tested before the extension's length, since "A.TXT.B" has five characters after its first dot
  // and would otherwise be called too long.
  if (dot != std::string::npos && pattern.find('.', dot + 1) != std::string::npos) return "A name has only one dot.";
  if (dot != std::string::npos && pattern.size() - dot - 1 > kExtensionLength) return "At most 3 characters after the dot.";
  return "That is not a DOS file name.";
}

// Said in place of the wildcard hint, until a pattern is taken.
void ShowPatternProblem(const std::string& problem) {
  std::string text = problem;
  // Padded to the full hint width so that nothing of the longer wildcard hint remains beside a
  // short message.
  text.resize(kHintWidth, ' ');
  PrintAt(kPatternWildcardRow, kPatternLabelColumn, ui::KeyColor, text);
  rt::Locate(kPatternRow, kPatternFieldColumn);
}

// The wildcard hint back in place of a refusal, the row as a fresh box draws it: the
// pattern taken is searched for under a box that no longer says it was refused.
void ShowWildcardHint() {
  rt::Locate(kPatternWildcardRow, kPatternLabelColumn);
  rt::Color(ui::FrameColor, ui::kBlack);
  rt::Print(std::string(kHintWidth, ' '));
  PrintAt(kPatternWildcardRow, kPatternLabelColumn, ui::PromptColor, kWildcardHint);
}

// The command line must equal the launch tag exactly; otherwise the notice stays on the screen and
// FinderMain ends with status 1.
bool Launched() {
  if (rt::CommandLine() == ui::LaunchTag) return true;
  rt::Cls();
  rt::Locate(1, 1);
  rt::PrintLine(kNotLaunchedText);
  return false;
}

}  // namespace

// A size of a gigabyte and more, wider than its column, takes the room it needs from the
// path's, so that the line keeps its length inside the frame and its sizes and dates their
// columns.
std::string MatchLine(const Match& match) {
  // Up to 999,999,999 a size fits its 11 characters. 1,073,741,824 needs 13, so the path gets 52
  // instead of 54 and the line still comes to 76.
  const std::string size = tools::GroupedRight(match.size, kSizeWidth);
  const std::size_t pathWidth = kPathWidth - (size.size() - kSizeWidth);
  return Fitted(match.path, pathWidth) + " " + size + "  " + DateText(match.date);
}

// A drive that is not ready is noted and the search goes on with the next; a stop ends it for the
// remaining drives too, but keeps the matches found so far.
SearchOutcome SearchDrives(const std::string& pattern, const std::vector<int>& drives) {
  SearchOutcome outcome;
  SearchScreen screen(pattern);
  for (const int drive : drives) {
    const DriveSearch result = SearchDrive(drive, pattern, outcome.matches, screen);
    if (result == DriveSearch::kNotReady) outcome.notReady.push_back(drive);
    if (result == DriveSearch::kStopped) {
      outcome.stopped = true;
      break;
    }
  }
  return outcome;
}

int FinderMain() {
  rt::SetErrorHandler(IgnoreError);
  if (!Launched()) return kNotLaunched;
  ui::SelectColorScheme();
  ui::MouseReset(ui::MousePresent);
  ui::MouseSetTextPointer(kInvertingPointer, kInvertingPointer);
  ui::ReadConfiguration();
  ui::SelectColorScheme();
  // Both outlive a round: a refused pattern comes back for correction with its reason, and Esc in
  // the drive menu returns to the pattern already typed.
  std::string pattern, problem;
  for (;;) {
    ui::DrawBackdrop();
    DrawPatternBox();
    // The box has just been drawn with the wildcard hint, so the reason must be written after it.
    if (!problem.empty()) ShowPatternProblem(problem);
    if (!PatternField(pattern, kPatternFieldColumn, kPatternLength)) break;
    if (!ValidPattern(pattern)) {
      rt::Beep();
      problem = PatternProblem(pattern);
      continue;
    }
    if (!problem.empty()) ShowWildcardHint();
    problem.clear();
    std::vector<int> drives;
    if (!ChooseDrives(drives)) continue;
    const SearchOutcome outcome = SearchDrives(pattern, drives);
    if (ShowMatches(pattern, outcome) == AfterList::kQuit) break;
    pattern.clear();  // a new search starts from an empty field
  }
  rt::Color(ui::kWhite, ui::kBlack);
  rt::Cls();
  return kDone;
}

}  // namespace tormelik
