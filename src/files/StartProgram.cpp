// Start: runs a .COM, .EXE or .BAT file of the list in its own directory, with the
// parameters typed, through the command interpreter, and comes back to the home directory.

#include <string>

#include "dos/FieldEditor.h"
#include "files/CommandTarget.h"
#include "files/FileCommands.h"
#include "rt/Console.h"
#include "rt/Keyboard.h"
#include "rt/Process.h"
#include "ui/ColorScheme.h"
#include "ui/Configuration.h"
#include "ui/DriveChecks.h"
#include "ui/Frames.h"
#include "ui/PrintAt.h"

namespace files {

namespace {

using ui::kBlack;
using ui::PrintAt;
using ui::kWhite;

constexpr int kParameterWidth = 30;
constexpr std::uint8_t kFieldAttribute = 112;  // black on white
constexpr int kRunRow = 13, kRunCol = 7;

// Compares the last three characters, in upper case only. The length test comes first because
// size() - 3 is unsigned and would wrap on a shorter name.
bool IsProgram(const std::string& name) {
  if (name.size() < 3) return false;
  const std::string type = name.substr(name.size() - 3);
  return type == "EXE" || type == "COM" || type == "BAT";
}

bool IsBatchFile(const std::string& name) { return name.size() >= 3 && name.substr(name.size() - 3) == "BAT"; }

void ShowOnlyProgramsBox() {
  rt::Color(ui::FrameColor, kBlack);
  ui::DrawDoubleFrame(12, 15, 5, 75);
  PrintAt(13, 18, ui::TitleColor, "Only [ .COM .EXE or .BAT ] Files Please.");
  rt::PrintLine();
  PrintAt(14, 21, kWhite, "Press <");
  rt::Color(ui::KeyColor, kBlack);
  rt::Print("ENTER");
  rt::Color(kWhite, kBlack);
  rt::Print("> to Return to Quorvane ");
  rt::WaitKey();
}

// The parameters typed after the program's name, with one blank before them (a single
// blank when nothing was typed).
std::string AskParameters(const std::string& prefix, const std::string& base) {
  PrintAt(15, 20, kWhite, std::string(41, ' '));
  rt::PrintLine();
  PrintAt(11, 9, kWhite, "Enter any Command Line Parameters or Press <");
  rt::Color(ui::AccentColor, kBlack);
  rt::Print("ENTER");
  rt::Color(kWhite, kBlack);
  rt::PrintLine("> to Continue.");
  rt::Color(ui::FrameColor, kBlack);
  ui::DrawDoubleFrame(12, 14, 5, 75);
  PrintAt(kRunRow, kRunCol, kWhite, "Run: ");
  rt::Color(ui::PromptColor, kBlack);
  rt::PrintLine(prefix + base);
  std::string parameters(kParameterWidth, ' ');
  int length = 0, exitCode = 0;
  const int column = kRunCol + 6 + static_cast<int>(prefix.size() + base.size());
  dos::FieldEditor(parameters, length, exitCode, 0, 0, kFieldAttribute, kFieldAttribute, kRunRow, column);
  // The field starts as 30 blanks, so finding nothing else means that no parameter was typed.
  const std::size_t first = parameters.find_first_not_of(' ');
  if (first == std::string::npos) return " ";
  std::string trimmed(1, ' ');
  // The leading blank separates the parameters from the program name that Start puts before them.
  // Outer blanks go and inner ones stay: "  /A B  " becomes " /A B".
  trimmed.append(parameters, first, parameters.find_last_not_of(' ') - first + 1);
  return trimmed;
}

}  // namespace

// The drive, the mark and the file type are checked before any command runs, so the early returns
// leave the current drive and directory to the calls already made. Each path out clears the
// screen; the file list then rebuilds its display from the entries it holds, without reading the
// directory again.
void Start(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames, const int& FileCount,
           std::string& ListDir) {
  std::string prefix = DirectoryPrefix(ListDir);
  int abortFlag = 0;
  ui::CheckDrive(prefix, abortFlag);
  const std::string* marked = FirstMarkedName(FileMarks, FileNames, FileCount);
  if (abortFlag == 1 || !marked) {
    rt::Cls();
    return;
  }
  const std::string& name = *marked;
  if (!IsProgram(name)) {
    ShowOnlyProgramsBox();
    rt::Cls();
    return;
  }
  const std::string base = BaseName(name);
  const std::string parameters = AskParameters(prefix, base);
  PrintAt(16, 32, ui::TitleColor, "Please Wait !!");
  rt::PrintLine();
  // The drive is changed first, since a CD without a drive letter acts on the current drive.
  rt::RunCommand(ListDir.substr(0, 2));
  // The first three characters are the drive and root: "C:\UTIL" gives "CD\UTIL", and "C:\" alone
  // gives "CD\".
  rt::RunCommand("CD\\" + (ListDir.size() > 3 ? ListDir.substr(3) : std::string()));
  // The batch test needs the file type, so it gets the full name and not base.
  rt::RunUserCommand(base + parameters, IsBatchFile(name));
  rt::RunCommand("CD\\");
  // Drive before directory again, for the same reason as on the way out.
  rt::RunCommand(ui::HomeDrive);
  rt::RunCommand("CD\\" + ui::HomeDir);
  rt::Cls();
}

}  // namespace files
