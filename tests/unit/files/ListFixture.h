#pragma once
// The file list run directly over the scratch drives: scripted keys and clicks, checks of
// the screen in between, fixture directories with files of given sizes and dates.

#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "FilesFixture.h"
#include "files/FileListScreen.h"
#include "platform/pc/Backend.h"
#include "support/ScreenProbe.h"
#include "ui/Mouse.h"

namespace filestest {

using uitest::Chars;
using uitest::Step;

inline Step Key(char c) { return uitest::PressKey(c); }
inline Step Down() { return uitest::PressExtended(80); }
inline Step Up() { return uitest::PressExtended(72); }
inline Step Look(std::function<void()> check) { return uitest::Look(std::move(check)); }
// A left click on a cell: pressed for one mouse read, then released.
// A keyboard poll that finds nothing comes first, so that a screen's wait for the buttons
// to come up does not take the press.
inline void Click(std::deque<Step>& steps, int row, int col) {
  steps.push_back(uitest::Nothing());
  steps.push_back(uitest::Mouse(row, col, 1));
  steps.push_back(uitest::Mouse(row, col, 0));
}

// The text of a row's cells from a column on, trailing blanks dropped.
inline std::string RowText(int row, int col = 1) {
  std::string text = Chars(row, col, 81 - col);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The same, up to a last column (inside a frame).
inline std::string RowText(int row, int col, int lastCol) {
  std::string text = Chars(row, col, lastCol - col + 1);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class ListScreen : public FileDrives {
 protected:
  void TearDown() override {
    ui::MousePresent = 0;
    FileDrives::TearDown();
  }

  // A file of `size` bytes (sparse when large) with a local date and time.
  void File(const std::string& relative, std::uintmax_t size, int year = 2020, int month = 6, int day = 15,
            int hour = 12, int minute = 0, int second = 0) {
    WriteC(relative, std::string(size < 4096 ? size : 0, 'x'));
    if (size >= 4096) std::filesystem::resize_file(C(relative), size);
    SetTime(C(relative), year, month, day, hour, minute, second);
  }
  static void SetTime(const std::string& host, int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    const utimbuf times{t, t};
    ASSERT_EQ(utime(host.c_str(), &times), 0) << host;
  }

  // Runs the file list on a directory through the steps; Esc ends it when they run out.
  // waitingPollsOnly: the steps go only to polls that would wait (not to a batch job's
  // break check between its lines).
  void RunList(const std::string& listDir, std::deque<Step> steps, bool mouse = false, bool waitingPollsOnly = false) {
    auto input = std::make_unique<uitest::ScriptedInput>(std::move(steps), waitingPollsOnly);
    ranOut_ = input->ranOut();
    platform::InstallBackend(std::move(input));
    if (mouse) ui::MouseReset(ui::MousePresent);
    listDir_ = listDir;
    files::ShowFileList(listDir_);
  }

  std::string listDir_;
  std::shared_ptr<bool> ranOut_;
};

}  // namespace filestest
