// Drive services, the current directory, and the guard's handling of critical errors.

#include <gtest/gtest.h>

#include <string>

#include "support/ScratchDrives.h"
#include "dos/CurrentDirectory.h"
#include "dos/ServiceErrorState.h"
#include "dos/DriveServices.h"
#include "dos/HandleServices.h"

namespace {

namespace kernel = platform::kernel;
using testsupport::kDriveA;
using testsupport::kDriveC;
using testsupport::ServiceDrives;

using DriveServices = ServiceDrives;

// A handler that would prompt the user; the services must never let it run.
int promptedTimes = 0;
kernel::CriticalAction Prompting(int, int) {
  // Each test that installs this handler sets the count to 0 first, so a single call would show up
  // in its later check.
  ++promptedTimes;
  return kernel::CriticalAction::kFail;
}

TEST_F(DriveServices, DriveExistsLeavesTheCurrentDrive) {
  struct Case {
    const char* text;
    int expected;
  };
  // -1 stands for yes and 0 for no. B answers -1 although it holds no diskette: the question is
  // whether the drive is there, not whether it is ready.
  for (const Case& c : {Case{"C:", -1}, Case{"a", -1}, Case{"B", -1}, Case{"Q:", 0}, Case{"", 0}, Case{"1", 0},
                        Case{"\xE9", 0}}) {
    // A stale error is planted before each call. DosFailed() giving 0 afterwards shows that the
    // service clears the state, and that "no such drive" is an answer here, not an error.
    dos::DosErrorNumber = 99;
    EXPECT_EQ(dos::DriveExists(c.text), c.expected) << c.text;
    EXPECT_EQ(kernel::GetCurrentDrive(), kDriveC) << c.text;
    EXPECT_EQ(dos::DosFailed(), 0) << c.text;
  }
  EXPECT_EQ(dos::CurrentDriveLetter(), 'C');
}

TEST_F(DriveServices, SelectDrive) {
  dos::SelectDrive("a:");
  EXPECT_EQ(dos::DosFailed(), 0);
  EXPECT_EQ(kernel::GetCurrentDrive(), kDriveA);
  EXPECT_EQ(dos::CurrentDriveLetter(), 'A');

  // A refused selection must leave A:, chosen above, as the current drive. An unknown drive and an
  // empty name have different error numbers.
  dos::SelectDrive("Q:");
  EXPECT_EQ(dos::GetDosError(), 77);
  EXPECT_EQ(kernel::GetCurrentDrive(), kDriveA);
  dos::SelectDrive("");
  EXPECT_EQ(dos::GetDosError(), 82);
  dos::SelectDrive("C");
  EXPECT_EQ(dos::DosFailed(), 0);
  EXPECT_EQ(kernel::GetCurrentDrive(), kDriveC);
}

TEST_F(DriveServices, CurrentDirectory) {
  EXPECT_EQ(dos::CurrentDirectory("C:"), "\\");
  scratch.MakeDir("c/DOS/UTIL");
  ASSERT_EQ(kernel::ChangeDirectory("C:\\DOS\\UTIL"), kernel::kOk);
  EXPECT_EQ(dos::CurrentDirectory("c"), "\\DOS\\UTIL");
  EXPECT_EQ(dos::CurrentDirectory(""), "\\DOS\\UTIL");  // the current drive's
  EXPECT_EQ(dos::CurrentDirectory("A:"), "\\");
  EXPECT_EQ(dos::DosFailed(), 0);

  // The empty result marks the failure, since a root directory gives a backslash.
  EXPECT_EQ(dos::CurrentDirectory("Q:"), "");
  EXPECT_EQ(dos::GetDosError(), 77);
}

TEST_F(DriveServices, DriveReadable) {
  EXPECT_EQ(dos::DriveReadable("C:"), -1);
  // An empty name means the current drive here, whereas SelectDrive refuses it with 82.
  EXPECT_EQ(dos::DriveReadable(""), -1);
  EXPECT_EQ(dos::DosFailed(), 0);
  EXPECT_EQ(dos::DriveReadable("q"), 0);
  EXPECT_EQ(dos::GetDosError(), 77);
}

TEST_F(DriveServices, NotReadyDriveIsAnsweredWithoutAPromptAndTheHandlerGoesBack) {
  const kernel::CriticalHandler original = kernel::GetCriticalHandler();
  kernel::SetCriticalHandler(&Prompting);
  promptedTimes = 0;
  EXPECT_EQ(dos::DriveReadable("b:"), 0);
  EXPECT_EQ(dos::GetDosError(), 71);
  EXPECT_EQ(promptedTimes, 0);
  // The caller's own handler must be back, not merely some handler, so the address is compared.
  EXPECT_EQ(kernel::GetCriticalHandler(), &Prompting);

  // Starting at 0 shows that the -1 below was written by OpenFile.
  int handle = 0;
  dos::OpenFile("B:\\ANY.TXT", handle);
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(dos::GetDosError(), 71);
  EXPECT_EQ(promptedTimes, 0);
  EXPECT_EQ(kernel::GetCriticalHandler(), &Prompting);

  // The next service starts clear.
  EXPECT_EQ(dos::DriveReadable("C:"), -1);
  EXPECT_EQ(dos::DosFailed(), 0);
  kernel::SetCriticalHandler(original);
}

TEST_F(DriveServices, DiskFigures) {
  // 362496 bytes are 354 clusters of 1,024, all free while the diskette is empty. The one-byte
  // file below takes a whole cluster, leaving 353 free, while the total stays as it was.
  EXPECT_EQ(dos::DiskFreeBytes("A:"), 362496u);
  EXPECT_EQ(dos::DiskTotalBytes("a"), 362496u);
  EXPECT_EQ(dos::DosFailed(), 0);
  scratch.Write("a/ONE.TXT", "x");  // one whole cluster of 1,024 bytes
  EXPECT_EQ(dos::DiskFreeBytes("A:"), 362496u - 1024u);
  EXPECT_EQ(dos::DiskTotalBytes("A:"), 362496u);

  // A full disk would also have 0 bytes free, so only the error number tells a failure apart.
  EXPECT_EQ(dos::DiskFreeBytes("Q:"), 0u);
  EXPECT_EQ(dos::GetDosError(), 77);
  EXPECT_EQ(dos::DiskTotalBytes("@"), dos::DiskTotalBytes("C"));  // "@" is drive 0, the current one

  const kernel::CriticalHandler original = kernel::GetCriticalHandler();
  kernel::SetCriticalHandler(&Prompting);
  promptedTimes = 0;
  EXPECT_EQ(dos::DiskFreeBytes("B:"), 0u);
  EXPECT_NE(dos::DosFailed(), 0);
  EXPECT_EQ(promptedTimes, 0);
  kernel::SetCriticalHandler(original);
}

}  // namespace
