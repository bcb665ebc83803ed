#pragma once
// Scratch drives for the service tests: C: a plain drive, A: a 360K diskette, B: a diskette
// drive with no diskette (its directory missing), R: a write-protected disk. C: is current.

#include <gtest/gtest.h>

#include <string>

#include "dos/ServiceErrorState.h"
#include "platform/kernel/DosKernel.h"
#include "platform/drives/DriveMap.h"
#include "support/TestSupport.h"

namespace dostest {

inline constexpr int kDriveA = 0, kDriveB = 1, kDriveC = 2, kDriveR = 17;

class ScratchDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.MakeDir("c");
    scratch_.MakeDir("a");
    scratch_.MakeDir("r");
    platform::drives::ConfigureDrives({
        {kDriveC, scratch_ / "c", false, ""},
        {kDriveA, scratch_ / "a", false, "360K"},
        {kDriveB, scratch_ / "no-diskette", false, ""},
        {kDriveR, scratch_ / "r", true, ""},
    });
    platform::kernel::SetCurrentDrive(kDriveC);
  }
  void TearDown() override { platform::drives::ConfigureDrives({}); }

  // Host paths of the drives' directories.
  std::string C(const std::string& relative = "") const { return scratch_ / ("c/" + relative); }
  std::string A(const std::string& relative = "") const { return scratch_ / ("a/" + relative); }
  std::string R(const std::string& relative = "") const { return scratch_ / ("r/" + relative); }

  void WriteC(const std::string& relative, const std::string& content) const { scratch_.Write("c/" + relative, content); }
  std::string ReadC(const std::string& relative) const { return scratch_.Read("c/" + relative); }

  testsupport::ScratchDir scratch_;
};

}  // namespace dostest
