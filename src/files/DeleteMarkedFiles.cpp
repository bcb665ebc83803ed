/*
 * Deletes the marked entries of a file list, either straight through or with a yes/no question
 * before each one. The option is chosen first, by key or mouse click; unless it is Q, the drive is
 * then checked once, before the first file is touched. The loop then builds each path from the
 * directory prefix and the file name. The marks and names are only read here, so they still show
 * the deleted files afterwards.
 */
#include "files/DeleteMarkedFiles.h"

#include <string>

#include "files/CommandTarget.h"
#include "files/YesNo.h"
#include "rt/Console.h"
#include "rt/Files.h"
#include "rt/Keyboard.h"
#include "rt/TextFiles.h"
#include "ui/ColorScheme.h"
#include "ui/DriveChecks.h"
#include "ui/Frames.h"
#include "ui/Mouse.h"

namespace files {

namespace {

using ui::kBlack;
using ui::kWhite;

constexpr int kOptionsCol = 26;
constexpr int kCommandRow = 15, kCommandCol = 32, kAnswerCol = 41;
constexpr int kQuestionRow = 13;

// One line of the options screen. The letter is both what is printed and the answer a click on
// that row gives; rest starts at the closing parenthesis because the letter is printed separately.
struct Option {
  int row;
  char letter;
  const char* rest;
};
const Option kOptions[] = {
    {11, 'D', ")elete all marked files."},
    {12, 'V', ")erify each marked file."},
    {13, 'Q', ")uit, do not delete files."},
};
// A click on an option's row, from column 26 to 53.
constexpr int kOptionLowX = 200, kOptionHighX = 416;

void DrawFrame() {
  rt::Color(ui::FrameColor, kBlack);
  ui::DrawDoubleFrame(10, 16, 10, 70);
}

void PrintCommandPrompt() {
  rt::Locate(kCommandRow, kCommandCol);
  rt::Color(kWhite, kBlack);
  rt::Print("Command: ");
}

// The options screen; the letter chosen (D, V or Q).
char ChooseOption() {
  DrawFrame();
  for (const Option& option : kOptions) {
    rt::Locate(option.row, kOptionsCol);
    PrintKeyLetter(option.letter);
    rt::Print(option.rest);
  }
  PrintCommandPrompt();
  ShowPointer();
  char answer = 0;
  while (answer == 0) {
    if (ui::MousePresent) {
      ui::MouseGetState(ui::MouseX, ui::MouseY, ui::MouseButtons);
      // Mouse positions count 8 units to a character cell from 0: column 26 is (26 - 1) * 8 = 200,
      // and row 12 is 88.
      if (ui::MouseButtons == 1 && ui::MouseX >= kOptionLowX && ui::MouseX <= kOptionHighX)
        for (const Option& option : kOptions)
          if (ui::MouseY == (option.row - 1) * 8) answer = option.letter;
      if (answer != 0) break;
    }
    rt::Locate(kCommandRow, kAnswerCol);
    // Lower case counts too, and any other key leaves answer at 0, so the loop goes on polling
    // mouse and keyboard.
    const char key = Capital(rt::Inkey());
    if (key == 'D' || key == 'V' || key == 'Q') answer = key;
  }
  ui::MouseHide();
  return answer;
}

// V: the question for one file; true for Y.
bool ConfirmDelete(const std::string& path) {
  DrawFrame();
  rt::Locate(kQuestionRow, 12);
  rt::Color(kWhite, kBlack);
  rt::Print("Delete ");
  PrintYesNo();
  rt::Print(") ?: ");
  rt::Color(ui::ValueColor, kBlack);
  rt::PrintLine(path);
  ShowPointer();
  PrintCommandPrompt();
  // A button still held from the click that chose V, or answered the previous question, must not
  // answer this one.
  WaitForMouseRelease();
  const bool yes = PollYesNo(YesNoSpots{20, kQuestionRow}, false);
  ui::MouseHide();
  return yes;
}

void DeleteOne(const std::string& path) {
  DrawFrame();
  rt::Locate(kQuestionRow, 21);
  rt::Color(kWhite, kBlack);
  rt::Print("Deleting: ");
  rt::Color(ui::ValueColor, kBlack);
  rt::PrintLine(path);
  rt::DeleteFile(path);
}

}  // namespace

void DeleteMarkedFiles(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames,
                       const int& FileCount, std::string& ListDir) {
  std::string prefix = DirectoryPrefix(ListDir);
  const char option = ChooseOption();
  if (option != 'Q') {
    int abortFlag = 0;
    ui::CheckDrive(prefix, abortFlag);
    if (abortFlag == 1) return;
    // Entries are numbered from 1, so both vectors need at least FileCount + 1 elements; element 0
    // is not looked at.
    for (int i = 1; i <= FileCount; ++i) {
      if (FileMarks[static_cast<std::size_t>(i)] != "*") continue;
      const std::string path = prefix + FileNames[static_cast<std::size_t>(i)];
      if (option == 'D') {
        DeleteOne(path);
      } else if (ConfirmDelete(path)) {
        rt::DeleteFile(path);
      }
    }
  }
  rt::CloseAllText();
}

}  // namespace files
