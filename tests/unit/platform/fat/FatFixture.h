/*
 * A test gets an image path from Formatted, hands it to Mounted for a Volume, and moves whole
 * files in and out with PutFile and GetFile. The image is a host file, so programs started through
 * RunTool read the same bytes the driver wrote. Formatted and Mounted record a failed expectation
 * and carry on, so a caller checks the volume before using it. PutFile returns its status, and
 * GetFile stores one on request.
 */
#pragma once
// Image files in a scratch folder, mounted through the FAT driver, and the mtools and
// dosfstools programs that check what the driver wrote.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/fat/Format.h"
#include "platform/drives/fat/ImageDevice.h"
#include "platform/drives/fat/Volume.h"
#include "support/HostTools.h"
#include "support/TestSupport.h"

namespace fattest {

using namespace platform::fat;

// 2024-03-01 12:34:56
inline constexpr Stamp kStamp{static_cast<std::uint16_t>((44 << 9) | (3 << 5) | 1),
                              static_cast<std::uint16_t>((12 << 11) | (34 << 5) | 28)};

using testsupport::FsckClean;
inline testsupport::RunResult RunTool(const std::string& name, std::vector<std::string> args) {
  return testsupport::RunHostTool(name, std::move(args));
}

class FatImageTest : public ::testing::Test {
 protected:
  testsupport::ScratchDir scratch_;

  // A freshly formatted image file of that diskette format (or hard-disk size).
  std::string Formatted(const std::string& name, const Layout& layout) {
    const std::string path = scratch_ / name;
    std::unique_ptr<ImageDevice> device;
    // EXPECT rather than ASSERT, because a fatal assertion returns no value and so cannot stand in
    // a function that returns one.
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

  // Returns the first error of the driver, or -1 when the write succeeded but stored fewer bytes
  // than asked, as on a full disk.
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
      // Cut to what was read, so a short read is not padded with zero bytes. A failed open also
      // gives an empty string; only the error tells it from an empty file.
      content.resize(got);
      volume.Close(file);
    }
    if (error) *error = status;
    return content;
  }
};

}  // namespace fattest
