#pragma once
// A host file opened on a host-directory drive (HostDirectoryMedium.h): reads and writes
// go straight to its descriptor, whose offset is the position. On a drive of fixed
// capacity a write stops where the disk's clusters run out; a host file system that is
// full is a short write too.

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/drives/DriveMedium.h"

namespace platform::drives {

class HostDirectoryMedium;

class HostOpenFile : public OpenedFile {
 public:
  // opened: the file's stat taken by its open, if it took one.
  HostOpenFile(int fd, std::shared_ptr<HostDirectoryMedium> medium, const struct ::stat* opened = nullptr);
  ~HostOpenFile() override;
  HostOpenFile(const HostOpenFile&) = delete;
  HostOpenFile& operator=(const HostOpenFile&) = delete;

  int Read(void* buffer, std::size_t count, std::size_t& got) override;
  int Write(const void* buffer, std::size_t count, std::size_t& written) override;
  int Truncate() override;
  int Seek(std::int64_t offset, Whence whence, std::int64_t& position) override;
  int GetDateTime(std::uint16_t& date, std::uint16_t& time) override;
  int SetDateTime(std::uint16_t date, std::uint16_t time) override;
  int Close() override;
  bool Permissions(std::uint32_t& bits) const override;
  int SetPermissions(std::uint32_t bits) override;
  int AtOpen(std::uint16_t& date, std::uint16_t& time, bool& hasPermissions, std::uint32_t& bits) override;

  // copy_file_range between two host files, where the target counts no clusters.
  bool CanCopyFrom(const OpenedFile& source) const override;
  int CopyFrom(OpenedFile& source, std::uint64_t count, std::uint64_t& copied, bool& finished) override;

  // The descriptor, for its medium's requests on the file itself (still owned here).
  int Descriptor() const { return fd_; }
  // For a file made without a name, on a drive that counted no clusters then: no one else
  // reaches it and no directory names it, so its permission bits are known without a look
  // and its writes count no clusters, until it is named (Named).
  void MadeUnnamed(std::optional<std::uint32_t> bits) {
    knownPermissions_ = bits ? std::optional<std::uint32_t>(*bits & 0777) : std::nullopt;
    unnamed_ = true;
  }
  void Named() {
    knownPermissions_.reset();
    unnamed_ = false;
  }

 private:
  int RoomForWrite(std::size_t count, std::size_t& allowed);
  // Only read (or copied out of) from its start, up to the size the file had when opened.
  bool AtTheEndAsOpened() const;
  // Anything but a read (a write, a seek, a change of length, a copy in): the position is
  // no longer readFromStart_, and no copy out stopped at the end just before.
  void StopReadingFromStart() {
    onlyRead_ = false;
    copyMetTheEnd_ = false;
  }
  // The format whose clusters its writes count (null: none).
  const DiskFormat* Capacity() const;

  int fd_;
  std::shared_ptr<HostDirectoryMedium> medium_;
  std::optional<struct ::stat> opened_;
  std::optional<std::uint32_t> knownPermissions_;
  bool unnamed_ = false;
  bool onlyRead_ = true;            // nothing but reads since the open: the position is readFromStart_
  std::uint64_t readFromStart_ = 0;
  // A copy out of this file stopped short exactly where the file as opened ends: the read
  // that follows it (the kernel's, to tell the end) answers the end without asking the host.
  bool copyMetTheEnd_ = false;
};

}  // namespace platform::drives
