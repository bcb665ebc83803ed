#pragma once
// Drives over scratch folders for the run-time file tests, and a record of the run-time
// errors raised: C: a plain drive, A: a diskette drive with no diskette (its folder is
// missing), D: a write-protected disk, F: a 160K diskette.

#include <gtest/gtest.h>

#include <vector>

#include "platform/drives/DriveMap.h"
#include "rt/RunTimeErrors.h"
#include "rt/TextFiles.h"
#include "support/RaisedErrors.h"
#include "support/TestSupport.h"

namespace rtfixture {

class RtDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    cDir.MakeDir("C");
    cDir.MakeDir("D");
    cDir.MakeDir("F");
    platform::drives::ConfigureDrives({
        {0, cDir / "A-missing", false, ""},
        {2, cDir / "C", false, ""},
        {3, cDir / "D", true, ""},
        {5, cDir / "F", false, "160K"},
    });
    testsupport::RecordRaisedErrors();
  }
  void TearDown() override {
    rt::CloseAllText();
    rt::SetErrorHandler(nullptr);
    platform::drives::ConfigureDrives({});
  }
  // The errors raised since the last call.
  std::vector<int> TakeRaised() { return testsupport::TakeRaised(); }
  // A file on C: (relative to the drive's folder).
  void Write(const std::string& relative, const std::string& content) {
    cDir.Write("C/" + relative, content);
  }
  std::string Read(const std::string& relative) { return cDir.Read("C/" + relative); }
  std::string Host(const std::string& relative) { return cDir / ("C/" + relative); }

  testsupport::ScratchDir cDir;
};

}  // namespace rtfixture
