#pragma once
// Hard-disk images for the tests: sparse files partitioned by sfdisk, file systems made in
// them by mkfs.fat --offset, read back with mtools at the partition's byte offset, and
// checked by fsck.fat -n on the partition's bytes (copied out extent by extent, so that a
// sparse 2 GB partition costs only what it holds) or on a loop device.

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "FatFixture.h"
#include "platform/drives/fat/PartitionTable.h"
#include "platform/drives/image/ImageMedium.h"

namespace fattest {

// Writes a sparse file of that many MiB.
inline void SparseFile(const std::string& path, std::uint64_t mib) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(mib << 20)), 0);
  close(fd);
}

// Runs a shell command line (the tests' own: sfdisk reads its script from standard input).
inline testsupport::RunResult Shell(const std::string& line) { return testsupport::Run({"/bin/sh", "-c", line}); }

// Copies bytes [offset, offset + size) of a file into a new sparse file, data extents only.
inline bool CopyOut(const std::string& from, std::uint64_t offset, std::uint64_t size, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool done = in >= 0 && out >= 0 && ftruncate(out, static_cast<off_t>(size)) == 0;
  std::vector<char> buffer(1 << 20);
  for (off_t at = static_cast<off_t>(offset); done && at < static_cast<off_t>(offset + size);) {
    const off_t data = lseek(in, at, SEEK_DATA);
    if (data < 0 || data >= static_cast<off_t>(offset + size)) break;
    const off_t hole = std::min<off_t>(lseek(in, data, SEEK_HOLE), static_cast<off_t>(offset + size));
    for (off_t p = data; done && p < hole;) {
      const ssize_t got = pread(in, buffer.data(), std::min<off_t>(hole - p, buffer.size()), p);
      done = got > 0 && pwrite(out, buffer.data(), got, p - static_cast<off_t>(offset)) == got;
      p += got > 0 ? got : 0;
    }
    at = hole;
  }
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  return done;
}

class DiskImageTest : public FatImageTest {
 protected:
  // A sparse disk of mib MiB partitioned by an sfdisk script ("start=2048, type=6" lines).
  std::string Disk(const std::string& name, std::uint64_t mib, const std::string& lines) {
    const std::string path = scratch_ / name;
    SparseFile(path, mib);
    scratch_.Write(name + ".sfdisk", "label: dos\nunit: sectors\n" + lines);
    EXPECT_FALSE(testsupport::HostToolPath("sfdisk").empty()) << "sfdisk is not installed (scripts/setup.sh installs it)";
    const auto made = Shell("sfdisk -q '" + path + "' < '" + path + ".sfdisk'");
    EXPECT_EQ(made.status, 0) << made.err;
    return path;
  }
  // A FAT16 file system of sectors sectors at sector start, its hidden sectors the start as
  // DOS wrote them (extra: e.g. {"-s", "64"}).
  static void Mkfs(const std::string& disk, std::uint64_t start, std::uint64_t sectors, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"-F", "16", "--offset", std::to_string(start), "-h", std::to_string(start)};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(disk);
    args.push_back(std::to_string(sectors / 2));
    const auto made = RunTool("mkfs.fat", args);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  // "disk.img@@OFFSET", mtools' name of a partition.
  static std::string AtOffset(const std::string& disk, std::uint64_t start) {
    return disk + "@@" + std::to_string(start * 512);
  }
  // fsck.fat -n on the partition's bytes.
  ::testing::AssertionResult PartitionClean(const std::string& disk, std::uint64_t start, std::uint64_t sectors) {
    const std::string part = scratch_ / ("part-" + std::to_string(start) + ".img");
    if (!CopyOut(disk, start * 512, sectors * 512, part)) return ::testing::AssertionFailure() << "cannot copy out";
    return FsckClean(part);
  }

  // The volume of a drive mapped to the image (partition 0: as the mapping without one).
  std::shared_ptr<Volume> Mount(platform::drives::ImageMedium& medium, int expected = kOk) {
    std::shared_ptr<Volume> volume;
    EXPECT_EQ(medium.Mount(volume), expected) << medium.path() << " partition " << medium.Partition() << ": "
                                              << medium.Problem();
    return volume;
  }
};

}  // namespace fattest
