// Copy, once the target directory is chosen: the space warning, the options screen and
// the run over the marked files.

#include <cstdint>
#include <optional>
#include <string>

#include "dos/DriveServices.h"
#include "dos/FileQueries.h"
#include "dos/ServiceErrorState.h"
#include "dos/Temporaries.h"
#include "files/CopyMarkedFiles.h"
#include "files/CopyOneFile.h"
#include "files/YesNo.h"
#include "rt/Console.h"
#include "rt/EndHold.h"
#include "rt/Format.h"
#include "rt/Keyboard.h"
#include "rt/Process.h"
#include "rt/TextFiles.h"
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

const std::string kEsc(1, '\x1B');

// The copy's path fields: each path at most 60 characters, the two with a blank between
// them at most 80.
constexpr std::size_t kPathField = 60;
// Paths of 40 and 39 characters just fit (40 + 1 + 39 = 80); two of 40 do not, though each is
// under 60.
constexpr std::size_t kPairField = 80;
// The number DosErrorMap gives for a bad path; CopyEntry reports it itself, without trying the
// copy.
constexpr int kBadFileName = 64;
constexpr int kRootDirectoryFull = 67;

// The copy buffer: as large as the free text memory allows, up to thirty sectors.
constexpr std::int32_t kFullBuffer = 15360, kFullBufferAbove = 15460, kBufferReserve = 612, kSector = 512;

// Sized for the file about to be copied; the one of the file before is kept when its size
// is still right (what it holds is the copy's scratch).
void SizeCopyBuffer(std::string& buffer) {
  const std::int32_t memory = rt::FreeTextMemory(false);
  std::int32_t size = kFullBuffer;
  if (memory <= kFullBufferAbove) size = memory - kBufferReserve < kSector ? 0 : (memory - kBufferReserve) / kSector * kSector;
  if (buffer.size() != static_cast<std::size_t>(size)) buffer.assign(static_cast<std::size_t>(size), ' ');
}

// Works on its own copy, so paths can be compared with a closing "\" without changing the caller's
// text.
std::string WithBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

// Copying a directory's files onto themselves is refused before anything is touched.
void ShowSameDirectory() {
  rt::ViewReset();
  rt::Cls();
  rt::Color(ui::FrameColor, kBlack);
  ui::DrawDoubleFrame(10, 14, 10, 70);
  PrintAt(12, 13, ui::KeyColor, "Copy From and To are the same directory: nothing copied.");
  PrintAt(13, 13, kWhite, "Press <");
  rt::Color(ui::KeyColor, kBlack);
  rt::Print("ENTER");
  rt::Color(kWhite, kBlack);
  rt::Print("> to Return.");
  rt::WaitKey();
  rt::Cls();
}

// Step 3: true to go on. A sentence whose figures outgrow their fields (a marked total of
// 100,000,000 and more) and would run over the frame's right edge goes on a second row, at
// its last blank that fits, with the frame a row taller above it.
bool WarnAboutSpace(std::int64_t markedBytes, std::int64_t freeBytes) {
  constexpr std::size_t kRoom = 77;  // columns 3-79, inside the frame
  const std::string sentence = rt::Picture(
      "Bytes marked: #########, is greater than available disk space of: #########,", {markedBytes, freeBytes});
  const std::size_t cut = sentence.size() > kRoom ? sentence.find_last_of(' ', kRoom) : std::string::npos;
  const bool twoRows = cut != std::string::npos;
  const int top = twoRows ? 9 : 10;
  rt::ViewReset();
  rt::Cls();
  rt::Color(ui::FrameColor, kBlack);
  ui::DrawDoubleFrame(top, 17, 1, 80);
  PrintAt(top + 1, 3, kWhite, twoRows ? sentence.substr(0, sentence.find_last_not_of(' ', cut) + 1) : sentence);
  if (twoRows) PrintAt(11, 3, kWhite, sentence.substr(sentence.find_first_not_of(' ', cut)));
  PrintAt(12, 27, kWhite, "Continue Anyway ");
  PrintYesNo();
  rt::Print(") ? ");
  PrintAt(14, 5, kWhite, "If you choose to continue, Quorvane will copy all files that will fit on");
  PrintAt(15, 5, kWhite, "this disk then prompt you to insert another disk.  This routine will be");
  PrintAt(16, 5, kWhite, "continued until all files have been copied.");
  ShowPointer();
  const bool yes = PollYesNo(YesNoSpots{44, 12}, true);
  ui::MouseHide();
  return yes;
}

struct Option {
  int row;
  char letter;
  const char* rest;
};
// The table serves both the drawing and the mouse test, so a changed row moves both. The letters
// are also tested by name in the key check and in CopyToTarget.
const Option kOptions[] = {
    {12, 'C', ")opy all marked files."},
    {13, 'V', ")erify copy, each file."},
    {14, 'Q', ")uit, do not copy files."},
};
// At 8 mouse units a column, 200 is the start of column 26, where the options are printed, and 400
// the start of column 51.
constexpr int kOptionLowX = 200, kOptionHighX = 400;

// The options box's figures; in wider fields when their overflow form would run over the
// box's right frame (a host disk's free space of a gigabyte or more), the widest for a
// marked total up to that of 500 files of 2 GiB each.
std::string ByteFigures(std::int64_t markedBytes, std::int64_t freeBytes) {
  constexpr std::size_t kRoom = 57;  // columns 13-69, inside the frame
  constexpr const char* kPictures[] = {
      "Bytes Marked: #########,         Bytes Free: #########,",
      "Bytes Marked: #############,   Bytes Free: #############,",
      "Bytes Marked: ################, Bytes Free: ############,",
  };
  std::string line;
  for (const char* picture : kPictures) {
    line = rt::Picture(picture, {markedBytes, freeBytes});
    if (line.size() <= kRoom) break;
  }
  return line;
}

// Step 4: the letter chosen (C, V or Q).
char ChooseOption(const std::string& listDir, const std::string& targetPath, std::int64_t markedBytes,
                  std::int64_t freeBytes) {
  rt::ViewReset();
  rt::Cls();
  rt::Color(ui::FrameColor, kBlack);
  ui::DrawDoubleFrame(3, 6, 1, 80);
  PrintAt(4, 4, kWhite, "Copy From: ");
  rt::Color(ui::KeyColor, kBlack);
  rt::Print(listDir);
  PrintAt(5, 11, kWhite, "To: ");
  rt::Color(ui::KeyColor, kBlack);
  rt::Print(targetPath);
  rt::Color(ui::FrameColor, kBlack);
  ui::DrawDoubleFrame(10, 16, 10, 70);
  PrintAt(11, 13, ui::PromptColor, ByteFigures(markedBytes, freeBytes));
  for (const Option& option : kOptions) {
    rt::Locate(option.row, 26);
    PrintKeyLetter(option.letter);
    rt::Print(option.rest);
  }
  PrintAt(15, 32, kWhite, "Command: ");
  ShowPointer();
  // Polls mouse and keyboard in turn until one of them gives an option; other keys, Esc included,
  // are ignored.
  for (;;) {
    if (ui::MousePresent) {
      ui::MouseGetState(ui::MouseX, ui::MouseY, ui::MouseButtons);
      if (ui::MouseButtons == 1 && ui::MouseX >= kOptionLowX && ui::MouseX <= kOptionHighX)
        for (const Option& option : kOptions)
          if (ui::MouseY == (option.row - 1) * 8) return option.letter;
    }
    // Column 41 is just behind "Command: " (32 + 9), so the cursor goes back there on each pass.
    rt::Locate(15, 41);
    const char key = Capital(rt::Inkey());
    if (key == 'C' || key == 'V' || key == 'Q') return key;
  }
}

// Step 5: the run.
class CopyRun {
 public:
  // Lists and paths are held by reference and must outlive the run; targetPath is the one the run
  // may change.
  CopyRun(const std::vector<std::string>& fileMarks, const std::vector<std::string>& fileNames, int fileCount,
          const std::string& listDir, std::string& targetPath, int markedCount, bool verifyMode)
      : fileMarks_(fileMarks),
        fileNames_(fileNames),
        fileCount_(fileCount),
        listDir_(listDir),
        targetPath_(targetPath),
        markedCount_(markedCount),
        verifyMode_(verifyMode) {}

  void Run() {
    working_.emplace();
    for (int i = 1; i <= fileCount_; ++i) {
      if (fileMarks_[static_cast<std::size_t>(i)] == "*") {
        const Outcome outcome = CopyEntry(fileNames_[static_cast<std::size_t>(i)]);
        if (outcome == Outcome::kEndRun || rt::EndRequested()) break;
        if (outcome == Outcome::kSkipped) continue;
        rt::ViewReset();
      }
      if (rt::InkeyBetweenWork() == kEsc) break;
    }
    working_.reset();  // a request to end that came during the last file takes its course here
    rt::ViewReset();
    rt::CloseAllText();
    rt::Color(kWhite, kBlack);
  }

 private:
  // kDone also covers a failed copy after which the user went on; kSkipped is a file declined or
  // too large for the drive's disks; kEndRun means Esc was pressed at a prompt.
  enum class Outcome { kDone, kSkipped, kEndRun };

  // From one file to the next the drives keep their disks open, and a request to end the
  // program waits for the end of the file in hand (the run asks after each file); neither
  // while the user is asked something, since a diskette may be changed then and the
  // program must end at once when told to.
  struct Working {
    dos::DrivesKeptOpen drives;
    rt::EndHold endHold;
  };
  class WhileAsking {
   public:
    explicit WhileAsking(std::optional<Working>& working) : working_(working) { working_.reset(); }
    ~WhileAsking() { working_.emplace(); }
    WhileAsking(const WhileAsking&) = delete;
    WhileAsking& operator=(const WhileAsking&) = delete;

   private:
    std::optional<Working>& working_;
  };

  void PrintHeading(const std::string& name) {
    // Rows 8 to 23 alone are cleared: the From/To box above stays, and so does the "Copied OK"
    // line of the previous file in row 24.
    rt::View(8, 23);
    rt::Cls();
    PrintAt(8, 3, kWhite, "File Spec.: ");
    rt::Color(ui::ValueColor, kBlack);
    rt::Print(name);
    PrintAt(8, 38, kWhite, "Total to Copy: ");
    rt::Color(ui::ValueColor, kBlack);
    rt::Print(rt::PlainNumber(std::int64_t{markedCount_}));
    PrintAt(8, 60, kWhite, "Total Copied: ");
    rt::Color(ui::ValueColor, kBlack);
    // Counts the files finished before this one; skipped and failed files are not in it, so it can
    // end below the total.
    rt::Print(rt::PlainNumber(std::int64_t{copied_}));
    PrintAt(10, 1, ui::FrameColor, std::string(70, '=') + ":>");
  }

  void PrintSizes(const std::string& source, const std::string& destination, std::int64_t size, std::int64_t free) {
    rt::Locate(11, 1);
    rt::Color(kWhite, kBlack);
    rt::PrintLine();
    rt::PrintLine("     Copying: " + source);
    rt::Print(" --------------------------------------->:  Press (");
    rt::Color(ui::KeyColor, kBlack);
    rt::Print("ESC");
    rt::Color(kWhite, kBlack);
    rt::PrintLine(") to Abort.");
    rt::PrintLine("          To: " + destination);
    rt::PrintLine();
    rt::PrintLine("              Source file size: " + rt::PlainNumber(size));
    rt::PrintLine("   Destination disk free space: " + rt::PlainNumber(free));
  }

  // The disk-full prompt; false when the user ends the run with Esc.
  bool AskForAnotherDisk() {
    const WhileAsking asking(working_);
    for (;;) {
      PrintAt(21, 1, ui::KeyColor, " Disk full. Insert another disk and press <ENTER> or (ESC) to Abort.");
      const std::string key = rt::Inkey();
      if (key.empty()) continue;
      if (key == kEsc) return false;
      rt::View(11, 23);
      rt::Cls();
      return true;
    }
  }

  // No other diskette of this drive would take the file: asking for one would never end.
  // A drive with no diskette in it has no size (its request fails): another may go in.
  static bool LargerThanAWholeDisk(std::int64_t size, const std::string& destination) {
    const std::uint32_t whole = dos::DiskTotalBytes(destination.substr(0, 1));
    return !dos::DosFailed() && whole > 0 && size > static_cast<std::int64_t>(whole);
  }

  // A file larger than a whole empty disk of the target drive; false when the answer is Esc.
  bool ReportNeverFits() {
    const WhileAsking asking(working_);
    PrintAt(21, 1, ui::KeyColor, " The file is larger than a whole disk of this drive: not copied.  Press a key.");
    std::string key;
    while (key.empty()) key = rt::Inkey();
    rt::View(11, 23);
    rt::Cls();
    return key != kEsc;
  }

  // The question of the verify mode; true for Y.
  bool AskToCopy() {
    const WhileAsking asking(working_);
    rt::Locate(21, 2);
    rt::Color(kWhite, kBlack);
    rt::Print("Copy this file ");
    PrintYesNo();
    rt::PrintLine(") ? ");
    ShowPointer();
    const bool yes = PollYesNo(YesNoSpots{18, 21}, true);
    rt::Locate(21, 2);
    rt::Color(kWhite, kBlack);
    rt::PrintLine(std::string(30, ' '));
    ui::MouseHide();
    return yes;
  }

  // The error line below the last output and a key; false when it is Esc.
  bool ReportError(int error) {
    const WhileAsking asking(working_);
    rt::PrintLine();
    rt::Color(ui::KeyColor, kBlack);
    if (error == kRootDirectoryFull) {
      rt::PrintLine(" Root directory is full.  Insert another disk please !!");
    } else {
      rt::PrintLine("  There was an Error !!  " + rt::PlainNumber(std::int64_t{error}));
    }
    std::string key;
    while (key.empty()) key = rt::Inkey();
    return key != kEsc;
  }

  void ReportCopied(const std::string& source) {
    rt::Color(kWhite, kBlack);
    rt::View(24, 24);
    rt::Cls();
    rt::Locate(24, 1);
    std::string field = source;
    // CopyEntry has refused paths over 60 characters by now, so this pads and does not cut. The
    // line comes to 2 + 60 + 15 = 77 characters, which fits one row.
    field.resize(kPathField, ' ');
    rt::Print("  " + field);
    rt::Color(ui::ValueColor, kBlack);
    rt::Print("  Copied OK....");
    ++copied_;
  }

  Outcome CopyEntry(const std::string& name) {
    PrintHeading(name);
    if (targetPath_.empty() || targetPath_.back() != '\\') targetPath_ += '\\';
    const std::string source = listDir_ + name;
    const std::string destination = targetPath_ + name;
    // Paths the copy's fields cannot hold are never copied to or from a shortened name.
    const bool fitsTheFields = source.size() <= kPathField && destination.size() <= kPathField &&
                               source.size() + 1 + destination.size() <= kPairField;
    std::int64_t size = 0, free = 0;
    bool exists = false;
    for (;;) {
      size = dos::FileSize(source);
      free = dos::DiskFreeBytes(destination.substr(0, 1));
      exists = dos::FileExists(destination) != 0;
      PrintSizes(source, destination, size, free);
      if (!fitsTheFields) return ReportError(kBadFileName) ? Outcome::kDone : Outcome::kEndRun;
      const bool fits = size <= free || (exists && size - dos::FileSize(destination) <= free);
      if (fits) break;
      if (LargerThanAWholeDisk(size, destination)) return ReportNeverFits() ? Outcome::kSkipped : Outcome::kEndRun;
      if (!AskForAnotherDisk()) return Outcome::kEndRun;
    }
    SizeCopyBuffer(buffer_);
    if (verifyMode_ && !AskToCopy()) return Outcome::kSkipped;
    // A request to end the program that came meanwhile ends the run before the file, or
    // once the file is whole, and nothing more is shown.
    if (rt::EndRequested()) return Outcome::kEndRun;
    CopyOneFile(source, destination, buffer_, exists, size, free);
    if (rt::EndRequested()) return Outcome::kEndRun;
    if (dos::DosFailed()) return ReportError(dos::GetDosError()) ? Outcome::kDone : Outcome::kEndRun;
    ReportCopied(source);
    return Outcome::kDone;
  }

  const std::vector<std::string>& fileMarks_;
  const std::vector<std::string>& fileNames_;
  const int fileCount_;
  const std::string& listDir_;
  std::string& targetPath_;
  const int markedCount_;
  const bool verifyMode_;
  int copied_ = 0;
  std::string buffer_;
  std::optional<Working> working_;
};

}  // namespace

void CopyToTarget(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames,
                  const int& FileCount, std::string& ListDir, std::string& targetPath,
                  const std::int64_t& MarkedBytes, const int& MarkedCount) {
  // Case and a missing closing "\" make no difference: "C:\docs" and "C:\DOCS\" count as the same
  // directory.
  if (rt::UCase(WithBackslash(ListDir)) == rt::UCase(WithBackslash(targetPath))) {
    ShowSameDirectory();
    return;
  }
  const std::int64_t freeBytes = dos::DiskFreeBytes(targetPath.substr(0, 1));
  // The warning appears when the marked bytes exceed the free space; with enough room the second
  // test is not run.
  if (MarkedBytes > freeBytes && !WarnAboutSpace(MarkedBytes, freeBytes)) {
    rt::Color(kWhite, kBlack);
    return;
  }
  const char option = ChooseOption(ListDir, targetPath, MarkedBytes, freeBytes);
  // CopyEntry joins directory and name directly, so the "\" must be there before the run. It is
  // added to the caller's string and stays after Q as well.
  if (ListDir.empty() || ListDir.back() != '\\') ListDir += '\\';
  ui::MouseHide();
  if (option == 'Q') {
    rt::CloseAllText();
    rt::Color(kWhite, kBlack);
    return;
  }
  int abortFlag = 0;
  // Both drives are checked before the target is touched; an abort at either leaves it unchanged.
  ui::CheckDrive(ListDir, abortFlag);
  if (abortFlag == 1) return;
  ui::CheckDrive(targetPath, abortFlag);
  if (abortFlag == 1) return;
  // Done before the run, so no temporary of this copy can be caught by it and the space regained
  // shows in the first file's free space.
  dos::RemoveModuleTemporaries(WithBackslash(targetPath));  // what an interrupted copy left there
  CopyRun(FileMarks, FileNames, FileCount, ListDir, targetPath, MarkedCount, option == 'V').Run();
}

}  // namespace files
