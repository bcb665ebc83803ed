#pragma once
// Scratch drives for the file-maintenance tests: C: a plain drive with C:\HOME (the home
// directory), A: a 360K diskette, B: a diskette drive with no diskette, R: a
// write-protected disk. C: is current; the colour scheme is the colour one and every
// run-time error is recorded instead of shown.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/drives/DriveMap.h"
#include "platform/kernel/DosKernel.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/Backend.h"
#include "platform/interp/CommandInterpreter.h"
#include "platform/interp/ProgramTable.h"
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
    platform::drives::ConfigureDrives({
        {kDriveC, scratch_ / "c", false, ""},
        {kDriveA, scratch_ / "a", false, "360K"},
        {kDriveB, scratch_ / "no-diskette", false, ""},
        {kDriveR, scratch_ / "r", true, ""},
    });
    platform::kernel::SetCurrentDrive(kDriveC);
    platform::drives::SetCurrentDirectoryOf(kDriveC, "HOME");
    ui::HomeDrive = "C:";
    ui::HomeDir = "HOME";
    ui::HomePath = "C:\\HOME";
    uitest::UseColourScheme();
    uitest::ClearScreen();
    rt::ViewReset();
    testsupport::RecordRaisedErrors();
    // The viewer and the word processor record what they were given.
    setenv("ARGV_RECORDER_FILE", (scratch_ / "program-run.txt").c_str(), 1);
    platform::SetProgram("POVILARN", ARGV_RECORDER);
    platform::SetProgram("KALDUMER", ARGV_RECORDER);
  }
  void TearDown() override {
    platform::ShutdownBackend();
    platform::ClearProgramOverrides();
    unsetenv("ARGV_RECORDER_FILE");
    rt::SetErrorHandler(nullptr);
    platform::drives::ConfigureDrives({});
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

  // What the last program run through the interpreter recorded: "cwd ..." and "arg ..." lines.
  std::string ProgramRun() const {
    std::error_code error;
    if (!std::filesystem::exists(scratch_ / "program-run.txt", error)) return {};
    std::string record = scratch_.Read("program-run.txt");
    std::filesystem::remove(scratch_ / "program-run.txt", error);
    return record;
  }

  testsupport::ScratchDir scratch_;
};

}  // namespace filestest
