// Fix: the front end of the scramble. It explains the operation, asks for the password
// and checks the drive; FILECRPT rewrites the file.

#include <algorithm>
#include <string>

#include "dos/DirectorySearch.h"
#include "dos/FileQueries.h"
#include "files/CommandTarget.h"
#include "files/FILECRPT.h"
#include "files/FileCommands.h"
#include "rt/Console.h"
#include "rt/Keyboard.h"
#include "rt/Format.h"
#include "ui/ColorScheme.h"
#include "ui/EntryField.h"
#include "ui/Frames.h"

namespace files {

namespace {

using ui::kBlack;
using ui::kWhite;

constexpr int kPasswordRow = 14, kPasswordCol = 49, kPasswordLength = 20;

struct Line {
  int row, col;
  const char* text;
};
const Line kExplanation[] = {
    {4, 5, "This option will encrypt a file using the password you supply, leaving it"},
    {5, 5, "totally un-readable. To un-encrypt this file, simply run it through this"},
    {6, 5, "routine the second time using the exact password you used to encrypt it."},
    {8, 12, "Leave password field blank and just press enter to Abort."},
};

// The password lives only while the command runs; its bytes are blanked before it goes.
struct Password {
  std::string text;
  ~Password() { std::fill(text.begin(), text.end(), '\0'); }
};

constexpr std::uint8_t kReadOnlyBit = 0x01;
constexpr int kWorkingRow = 15, kWorkingCol = 20, kWorkingWidth = 40;

bool IsReadOnly(const std::string& file) {
  dos::SearchArea area;
  return dos::FindFirstEntry(file, dos::kFileSearchAttributes, area) == dos::kSearchFound &&
         (area.attribute & kReadOnlyBit) != 0;
}

// The scramble leaves a read-only file as it is; said in place of "Working." and held, so
// that nobody takes the file for scrambled.
void ShowReadOnly() {
  std::string text = "The file is read-only: not changed.";
  text.resize(kWorkingWidth, ' ');
  rt::Locate(kWorkingRow, kWorkingCol);
  rt::Color(ui::TitleColor, kBlack);
  rt::Print(text);
  rt::WaitKey();
  rt::Color(kWhite, kBlack);
}

constexpr int kResumeRow = 18, kResumeCol = 10, kLastCol = 80;

// 12,282: digits in groups of three, nothing around them.
std::string Grouped(std::int64_t value) {
  const std::string text = rt::Picture("#,###,###,###,###", value);
  return text.substr(text.find_first_not_of(' '));
}

// A run over this file that was stopped part-way is finished from where it stopped: said
// below the frame before the work starts; true when it is one.
bool ShowInterruptedRun(const std::string& file) {
  std::int64_t offset = 0, length = 0;
  if (!filecrpt::InterruptedInPlace(file, offset, length)) return false;
  // Figures of a gigabyte and more would run the line past the last column: it starts
  // further left, ending in that column.
  const std::string text =
      "Finishing the encryption stopped at byte " + Grouped(offset) + " of " + Grouped(length) + ".";
  rt::Locate(kResumeRow, std::max(1, std::min(kResumeCol, kLastCol + 1 - static_cast<int>(text.size()))));
  rt::Color(ui::TitleColor, kBlack);
  rt::PrintLine(text);
  return true;
}

// After such a run: held until a key, so that the message is seen.
void ShowFinished() {
  rt::Locate(kResumeRow + 1, kResumeCol);
  rt::Color(ui::TitleColor, kBlack);
  rt::PrintLine("Finished.  Press any key.");
  rt::WaitKey();
  rt::Color(kWhite, kBlack);
}

}  // namespace

void Fix(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames, const int& FileCount,
         std::string& ListDir) {
  std::string prefix = DirectoryPrefix(ListDir);
  const std::string* name = FirstMarkedName(FileMarks, FileNames, FileCount);
  if (!name) {
    rt::Color(kWhite, kBlack);
    return;
  }
  rt::Locate(2, 10);
  rt::Color(ui::TitleColor, kBlack);
  rt::PrintLine("CAUTION !!   ");
  rt::Color(kWhite, kBlack);
  for (const Line& line : kExplanation) {
    rt::Locate(line.row, line.col);
    rt::PrintLine(line.text);
  }
  rt::Color(ui::FrameColor, kBlack);
  ui::DrawDoubleFrame(10, 16, 10, 70);
  rt::Locate(12, 15);
  rt::Color(kWhite, kBlack);
  rt::Print("File Name to encrypt: ");
  rt::Color(ui::ValueColor, kBlack);
  rt::PrintLine(*name);
  rt::Locate(kPasswordRow, 13);
  rt::Color(ui::PromptColor, kBlack);
  rt::Print("Enter your file encryption password:");
  Password password;
  ui::PasswordField(password.text, kPasswordCol, kPasswordLength);
  if (password.text.empty()) {
    rt::Color(kWhite, kBlack);
    return;
  }
  if (!CheckDriveThenShowWorking(prefix)) return;
  if (IsReadOnly(prefix + *name)) return ShowReadOnly();
  const bool resuming = ShowInterruptedRun(prefix + *name);
  filecrpt::ScrambleFile(prefix + *name, password.text);
  if (resuming) ShowFinished();
}

}  // namespace files
