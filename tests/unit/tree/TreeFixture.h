#pragma once
// A scratch folder mapped as drives for the tree's tests: C: with the home directory
// C:\HOME (the current directory, where the tree files live), D: a drive with a few
// directories, A: a diskette drive with no diskette in it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives/DriveMap.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/Backend.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel/DosKernel.h"
#include "rt/Console.h"
#include "rt/RunTimeErrors.h"
#include "ui/ColorSchemeSelect.h"
#include "support/RaisedErrors.h"
#include "support/ScreenProbe.h"
#include "support/TestSupport.h"
#include "tree/TreeTables.h"
#include "ui/Configuration.h"
#include "ui/DriveChecks.h"

namespace treetest {

inline constexpr int kA = 0, kC = 2, kD = 3;

class TreeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.MakeDir("C/HOME");
    scratch_.MakeDir("D");
    platform::drives::ConfigureDrives({{kA, scratch_ / "A", false, "360K"},
                                       {kC, scratch_ / "C", false, ""},
                                       {kD, scratch_ / "D", false, ""}});
    platform::drives::SetCurrentDirectoryOf(kC, "HOME");
    ui::ScreenMode = "COLOR";
    ui::SelectColorScheme();
    ui::HomePath = "C:\\HOME";
    ui::OpStatus = ui::OpState::kGuarded;
    testsupport::RecordRaisedErrors();
    uitest::ClearScreen('\xB0', 0x09);
    rt::ViewReset();
    tree::ClearTreeTables();
  }
  void TearDown() override {
    platform::ShutdownBackend();
    rt::SetErrorHandler(nullptr);
    platform::drives::ConfigureDrives({});
    platform::keyboard::Clear();
    tree::ClearTreeTables();
  }

  void WriteHome(const std::string& name, const std::string& content) { scratch_.Write("C/HOME/" + name, content); }
  std::string ReadHome(const std::string& name) { return scratch_.Read("C/HOME/" + name); }

  // Runs the code on a headless script (in-process); false when the script ran out before
  // the code returned (the code asked for more input than the script had).
  bool WithScript(const std::string& script, const std::function<void()>& run) {
    std::string error;
    record_ = platform::InstallHeadlessScript(script, error);
    EXPECT_TRUE(record_) << error;
    if (!record_) return false;
    try {
      run();
    } catch (const platform::HeadlessScriptEnded&) {
      return false;
    }
    return true;
  }

  // A snapshot the script took; a screen of "?" (and a failure) when there is none.
  testsupport::Snapshot Snap(const std::string& name) {
    testsupport::Snapshot snapshot;
    const auto it = record_ ? record_->snapshots.find(name) : decltype(record_->snapshots.end()){};
    if (!record_ || it == record_->snapshots.end()) {
      ADD_FAILURE() << "no snapshot " << name;
      snapshot.rows.assign(25, std::string(80, '?'));
      snapshot.attrs.assign(25, std::vector<int>(80, -1));
      return snapshot;
    }
    EXPECT_TRUE(snapshot.Parse(it->second.text, it->second.attr, it->second.info));
    return snapshot;
  }

  // The tables as a loader leaves them for the paths (from their first backslash on).
  static void LoadTables(const std::string& drive, const std::vector<std::string>& paths, int& treeEnd);

  testsupport::ScratchDir scratch_;
  std::shared_ptr<const platform::HeadlessRecord> record_;
};

}  // namespace treetest

#include "tree/TreeLine.h"

inline void treetest::TreeFixture::LoadTables(const std::string& drive, const std::vector<std::string>& paths,
                                              int& treeEnd) {
  tree::TreePaths[1] = drive;
  tree::TreeLines[1] = tree::kRootLine;
  int entry = 2;
  for (const std::string& path : paths) {
    tree::TreePaths[entry] = path;
    tree::TreeLines[entry] = tree::DrawTreeLine(path);
    ++entry;
  }
  treeEnd = entry;
}
