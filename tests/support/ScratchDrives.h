#pragma once
// The fixture of every test that needs drives: folders of a scratch folder mapped as
// drives, unmapped again (and the critical-error handler removed) after the test. Three
// layouts cover the layers' tests:
//   KernelDrives   C: alone; the device conditions the kernel raises are recorded
//                  (CriticalCalls, with RetriesLeft answers of Retry).
//   ServiceDrives  C: a plain drive, A: a 360K diskette, B: a diskette drive with no
//                  diskette (its folder missing), R: a write-protected disk.
//   RunTimeDrives  A: a diskette drive with no diskette, C: a plain drive, D: a
//                  write-protected disk, F: a 160K diskette; the run-time errors raised
//                  are recorded (TakeRaised) and text files closed after the test.
// C: is the current drive in each.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/drives/DriveMap.h"
#include "platform/kernel/DosKernel.h"
#include "rt/RunTimeErrors.h"
#include "rt/TextFiles.h"
#include "support/RaisedErrors.h"
#include "support/TestSupport.h"

namespace testsupport {

inline constexpr int kDriveA = 0, kDriveB = 1, kDriveC = 2, kDriveD = 3, kDriveF = 5, kDriveR = 17;

// One drive over a folder of the scratch folder.
struct ScratchDrive {
  ScratchDrive(int drive, std::string folder, bool readOnly = false, std::string size = {}, bool inserted = true)
      : drive(drive), folder(std::move(folder)), readOnly(readOnly), size(std::move(size)), inserted(inserted) {}
  int drive = kDriveC;
  std::string folder;     // beneath the scratch folder
  bool readOnly = false;  // a write-protected disk
  std::string size;       // a diskette size, or "" for the host's own figures
  bool inserted = true;   // false: the folder is not made (a drive with no diskette)
};

struct CriticalCall {
  int code;
  int drive;
};

class ScratchDrives : public ::testing::Test {
 protected:
  void SetUp() override { MapDrives(Layout()); }
  void TearDown() override {
    platform::kernel::SetCriticalHandler(nullptr);
    platform::drives::ConfigureDrives({});
  }
  // The drives SetUp maps.
  virtual std::vector<ScratchDrive> Layout() const { return {{kDriveC, "c"}}; }

  // Makes the folders and maps them (in place of the map before); C: is current.
  void MapDrives(const std::vector<ScratchDrive>& drives) {
    std::vector<platform::drives::DriveMapping> mappings;
    folders_.clear();
    for (const ScratchDrive& d : drives) {
      if (d.inserted) scratch.MakeDir(d.folder);
      folders_[d.drive] = d.folder;
      mappings.push_back({d.drive, scratch / d.folder, d.readOnly, d.size});
    }
    Map(mappings);
    platform::kernel::SetCurrentDrive(kDriveC);
  }
  // Maps host directories as they are given.
  void Map(const std::vector<platform::drives::DriveMapping>& mappings) { platform::drives::ConfigureDrives(mappings); }

  // Host paths on the drives MapDrives mapped: relative to the drive's folder.
  std::string Host(int drive, const std::string& relative = "") const {
    const auto it = folders_.find(drive);
    return scratch / ((it == folders_.end() ? std::string("?") : it->second) + "/" + relative);
  }
  std::string C(const std::string& relative = "") const { return Host(kDriveC, relative); }
  void WriteC(const std::string& relative, const std::string& content) const {
    scratch.Write(folders_.at(kDriveC) + "/" + relative, content);
  }
  std::string ReadC(const std::string& relative) const { return scratch.Read(folders_.at(kDriveC) + "/" + relative); }

  // Through the kernel: the names a search finds, in order.
  std::vector<std::string> Find(const std::string& spec, std::uint8_t mask = 0x16) {
    std::vector<std::string> names;
    platform::kernel::FindData found;
    for (int error = platform::kernel::FindFirst(spec, mask, found); error == 0; error = platform::kernel::FindNext(found))
      names.push_back(found.name);
    return names;
  }
  // Writes a whole file; the DOS error or 0.
  int WriteFile(const std::string& path, const std::string& content, std::size_t* written = nullptr) {
    int handle = 0;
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
    std::string content(1 << 16, '\0');
    std::size_t got = 0;
    platform::kernel::Read(handle, content.data(), content.size(), got);
    platform::kernel::Close(handle);
    content.resize(got);
    return content;
  }

  // A critical-error handler that records its calls and answers Retry while RetriesLeft
  // lasts, else Fail.
  static std::vector<CriticalCall>& CriticalCalls() {
    static std::vector<CriticalCall> calls;
    return calls;
  }
  static int& RetriesLeft() {
    static int retries = 0;
    return retries;
  }
  static platform::kernel::CriticalAction RecordCritical(int code, int drive) {
    CriticalCalls().push_back({code, drive});
    if (RetriesLeft() > 0) {
      --RetriesLeft();
      return platform::kernel::CriticalAction::kRetry;
    }
    return platform::kernel::CriticalAction::kFail;
  }
  void RecordCriticalErrors() {
    CriticalCalls().clear();
    RetriesLeft() = 0;
    platform::kernel::SetCriticalHandler(RecordCritical);
  }

  ScratchDir scratch;

 private:
  std::map<int, std::string> folders_;
};

class KernelDrives : public ScratchDrives {
 protected:
  void SetUp() override {
    ScratchDrives::SetUp();
    RecordCriticalErrors();
  }
};

class ServiceDrives : public ScratchDrives {
 protected:
  std::vector<ScratchDrive> Layout() const override {
    return {{kDriveC, "c"}, {kDriveA, "a", false, "360K"}, {kDriveB, "no-diskette", false, "", false}, {kDriveR, "r", true}};
  }
};

class RunTimeDrives : public ScratchDrives {
 protected:
  void SetUp() override {
    ScratchDrives::SetUp();
    RecordRaisedErrors();
  }
  void TearDown() override {
    rt::CloseAllText();
    rt::SetErrorHandler(nullptr);
    ScratchDrives::TearDown();
  }
  std::vector<ScratchDrive> Layout() const override {
    return {{kDriveA, "A-missing", false, "", false}, {kDriveC, "C"}, {kDriveD, "D", true}, {kDriveF, "F", false, "160K"}};
  }
  // The errors raised since the last call.
  std::vector<int> TakeRaised() { return testsupport::TakeRaised(); }
};

}  // namespace testsupport
