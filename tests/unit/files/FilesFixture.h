#pragma once
// Scratch drives for the file-maintenance tests: C: a plain drive with C:\HOME (the home
// directory), A: a 360K diskette, B: a diskette drive with no diskette, R: a
// write-protected disk. C: is current; the colour scheme is the colour one and every
// run-time error is recorded instead of shown.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/DriveMap.h"
#include "platform/DosKernel.h"
#include "platform/Keyboard.h"
#include "platform/Backend.h"
#include "rt/Console.h"
#include "support/RaisedErrors.h"
#include "support/ScreenProbe.h"
#include "support/TestSupport.h"
#include "ui/Configuration.h"

namespace filestest {

inline constexpr int kDriveA = 0, kDriveB = 1, kDriveC = 2, kDriveR = 17;

class FileDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.MakeDir("c/HOME");
    scratch_.MakeDir("a");
    scratch_.MakeDir("r");
    platform::dos::ConfigureDrives({
        {kDriveC, scratch_ / "c", false, ""},
        {kDriveA, scratch_ / "a", false, "360K"},
        {kDriveB, scratch_ / "no-diskette", false, ""},
        {kDriveR, scratch_ / "r", true, ""},
    });
    platform::dos::SetCurrentDrive(kDriveC);
    platform::dos::SetCurrentDirectoryOf(kDriveC, "HOME");
    ui::HomeDrive = "C:";
    ui::HomeDir = "HOME";
    ui::HomePath = "C:\\HOME";
    uitest::UseColourScheme();
    uitest::ClearScreen();
    rt::ViewReset();
    testsupport::RecordRaisedErrors();
  }
  void TearDown() override {
    platform::ShutdownBackend();
    rt::SetErrorHandler(nullptr);
    platform::dos::ConfigureDrives({});
    platform::keyboard::Clear();
  }

  std::string C(const std::string& relative = "") const { return scratch_ / ("c/" + relative); }
  std::string A(const std::string& relative = "") const { return scratch_ / ("a/" + relative); }
  void WriteC(const std::string& relative, const std::string& content) const { scratch_.Write("c/" + relative, content); }
  std::string ReadC(const std::string& relative) const { return scratch_.Read("c/" + relative); }
  bool ExistsC(const std::string& relative) const { return std::filesystem::exists(C(relative)); }
  void MakeReadOnly(const std::string& host) const {
    std::filesystem::permissions(host, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  }

  testsupport::ScratchDir scratch_;
};

}  // namespace filestest
