#pragma once
// A scratch folder mapped as drives for the tree's tests: C: with the home directory
// C:\HOME (the current directory, where the tree files live), D: a drive with a few
// directories, A: a diskette drive with no diskette in it.

#include <gtest/gtest.h>

#include <string>

#include "platform/drives/DriveMap.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/Backend.h"
#include "rt/Console.h"
#include "rt/RunTimeErrors.h"
#include "shell/ColorSchemeSelect.h"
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
    platform::kernel::ConfigureDrives({{kA, scratch_ / "A", false, "360K"},
                                       {kC, scratch_ / "C", false, ""},
                                       {kD, scratch_ / "D", false, ""}});
    platform::kernel::SetCurrentDirectoryOf(kC, "HOME");
    ui::ScreenMode = "COLOR";
    shell::SelectColorScheme();
    ui::HomePath = "C:\\HOME";
    ui::OpStatus = 1;
    testsupport::RecordRaisedErrors();
    uitest::ClearScreen('\xB0', 0x09);
    rt::ViewReset();
    tree::ClearTreeTables();
  }
  void TearDown() override {
    platform::ShutdownBackend();
    rt::SetErrorHandler(nullptr);
    platform::kernel::ConfigureDrives({});
    platform::keyboard::Clear();
    tree::ClearTreeTables();
  }

  void WriteHome(const std::string& name, const std::string& content) { scratch_.Write("C/HOME/" + name, content); }
  std::string ReadHome(const std::string& name) { return scratch_.Read("C/HOME/" + name); }

  testsupport::ScratchDir scratch_;
};

}  // namespace treetest
