#pragma once
// Image files in a scratch folder, mounted through the FAT driver, and the mtools and
// dosfstools programs that check what the driver wrote.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/fat/Format.h"
#include "platform/drives/fat/ImageDevice.h"
#include "platform/drives/fat/Volume.h"
#include "support/TestSupport.h"

namespace fattest {

using namespace platform::fat;

// 2024-03-01 12:34:56
inline constexpr Stamp kStamp{static_cast<std::uint16_t>((44 << 9) | (3 << 5) | 1),
                              static_cast<std::uint16_t>((12 << 11) | (34 << 5) | 28)};

// The full path of a host program, or "" when it is not installed.
inline std::string ToolPath(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/bin/", "/sbin/"}) {
    const std::string path = dir + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// Runs an mtools or dosfstools program; the test fails when it is missing.
inline testsupport::RunResult RunTool(const std::string& name, std::vector<std::string> args) {
  const std::string path = ToolPath(name);
  EXPECT_FALSE(path.empty()) << name << " is not installed (scripts/setup.sh installs it)";
  if (path.empty()) return {};
  args.insert(args.begin(), path);
  return testsupport::Run(args, {"MTOOLS_SKIP_CHECK=1", "MTOOLS_LOWER_CASE=0", "MTOOLSRC=/dev/null"});
}

// fsck.fat -n finds nothing to repair; its report otherwise.
inline ::testing::AssertionResult FsckClean(const std::string& image) {
  const testsupport::RunResult result = RunTool("fsck.fat", {"-n", image});
  if (result.status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "fsck.fat -n " << image << " (status " << result.status << "):\n"
                                       << result.out << result.err;
}

class FatImageTest : public ::testing::Test {
 protected:
  testsupport::ScratchDir scratch_;

  // A freshly formatted image file of that diskette format (or hard-disk size).
  std::string Formatted(const std::string& name, const Layout& layout) {
    const std::string path = scratch_ / name;
    std::unique_ptr<ImageDevice> device;
    EXPECT_EQ(ImageFile::Create(path, ImageBytes(layout), device), kOk);
    if (device) {
      EXPECT_EQ(WriteFileSystem(*device, layout, 0x12345678), kOk);
    }
    return path;
  }
  std::string Formatted(const std::string& name, const char* diskette = "1.44M") {
    return Formatted(name, *DisketteLayout(diskette));
  }

  std::unique_ptr<Volume> Mounted(const std::string& path, bool readOnly = false) {
    std::unique_ptr<ImageDevice> device;
    std::unique_ptr<Volume> volume;
    EXPECT_EQ(ImageFile::Open(path, readOnly, device), kOk) << path;
    if (device) {
      EXPECT_EQ(Volume::Mount(std::move(device), volume), kOk) << path;
    }
    return volume;
  }

  static int PutFile(Volume& volume, const Path& path, const std::string& content, std::uint8_t attributes = 0,
                     Stamp stamp = kStamp) {
    File file;
    if (const int error = volume.Create(path, attributes, stamp, file)) return error;
    std::size_t written = 0;
    const int error = volume.Write(file, 0, content.data(), content.size(), written, stamp);
    volume.Close(file);
    if (error) return error;
    return written == content.size() ? kOk : -1;
  }

  static std::string GetFile(Volume& volume, const Path& path, int* error = nullptr) {
    File file;
    int status = volume.Open(path, false, file);
    std::string content;
    if (!status) {
      content.resize(file.Size());
      std::size_t got = 0;
      status = volume.Read(file, 0, content.data(), content.size(), got);
      content.resize(got);
      volume.Close(file);
    }
    if (error) *error = status;
    return content;
  }
};

}  // namespace fattest
