/*
 * Gives kernel and drive tests a scratch folder mapped as C: and a critical-error handler that
 * notes each call and answers retry or fail. SetUp maps the drive, clears the record and installs
 * the handler; TearDown undoes the handler and the mapping. The handler is a plain function
 * without access to the fixture, so record and retry count live in shared statics that a test
 * reads and sets directly.
 */
#pragma once
// A scratch folder mapped as drives, and a critical-error handler that records its calls.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/DosKernel.h"
#include "platform/drives/DriveMap.h"
#include "support/TestSupport.h"

namespace drivetest {

struct CriticalCall {
  int code;
  int drive;
};

// A static inside an inline function is one object for the whole program, even when several source
// files include this header.
inline std::vector<CriticalCall>& CriticalCalls() {
  static std::vector<CriticalCall> calls;
  return calls;
}
inline int& RetriesLeft() {
  static int retries = 0;
  return retries;
}

// The call is recorded before the answer is chosen, so retried calls count too: with RetriesLeft()
// at 2, the first two calls get kRetry and the third gets kFail.
inline platform::kernel::CriticalAction RecordCritical(int code, int drive) {
  CriticalCalls().push_back({code, drive});
  if (RetriesLeft() > 0) {
    --RetriesLeft();
    return platform::kernel::CriticalAction::kRetry;
  }
  return platform::kernel::CriticalAction::kFail;
}

class DriveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.MakeDir("c");
    // Drives are numbered from 0 for A:, so 2 is C:. The folder is made first, so that it exists
    // when it is mapped.
    Map({{2, scratch / "c", false, {}}});
    CriticalCalls().clear();
    RetriesLeft() = 0;
    platform::kernel::SetCriticalHandler(RecordCritical);
  }
  void TearDown() override {
    platform::kernel::SetCriticalHandler(nullptr);
    platform::drives::ConfigureDrives({});
  }
  void Map(const std::vector<platform::drives::DriveMapping>& mappings) { platform::drives::ConfigureDrives(mappings); }

  // The names a search finds, in order.
  std::vector<std::string> Find(const std::string& spec, std::uint8_t mask = 0x16) {
    // The default mask 0x16 adds hidden (0x02), system (0x04) and directory (0x10) entries to the
    // plain files.
    std::vector<std::string> names;
    platform::kernel::FindData found;
    // Any error ends the loop, so a failed search and one without a match both give an empty list.
    for (int error = platform::kernel::FindFirst(spec, mask, found); error == 0; error = platform::kernel::FindNext(found))
      names.push_back(found.name);
    return names;
  }

  // Writes a whole file through the kernel; the DOS error or 0.
  int WriteFile(const std::string& path, const std::string& content, std::size_t* written = nullptr) {
    int handle = 0;
    // When Create fails, *written is left untouched; after a failed Write it still receives the
    // count.
    if (int error = platform::kernel::Create(path, 0, handle)) return error;
    std::size_t count = 0;
    const int error = platform::kernel::Write(handle, content.data(), content.size(), count);
    platform::kernel::Close(handle);
    if (written) *written = count;
    return error;
  }

  std::string ReadFile(const std::string& path) {
    int handle = 0;
    if (platform::kernel::Open(path, platform::kernel::kOpenRead, handle) != 0) return "<unopened>";
    // One read of at most 65,536 bytes; the string is then cut to what arrived.
    std::string content(1 << 16, '\0');
    std::size_t got = 0;
    platform::kernel::Read(handle, content.data(), content.size(), got);
    platform::kernel::Close(handle);
    content.resize(got);
    return content;
  }

  // GoogleTest calls TearDown before it destroys the fixture, so the drives are unmapped while
  // this member still exists.
  testsupport::ScratchDir scratch;
};

}  // namespace drivetest
