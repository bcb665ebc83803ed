#pragma once
// The medium under a FAT volume: a run of bytes read and written at byte offsets, as an
// image file (or a block device) on the host, or in memory for tests. Nothing is cached
// here: a write has reached the file when it returns. A range past the end of the image is
// a sector that is not there; the image never grows by a write.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::fat {

class ImageDevice {
 public:
  virtual ~ImageDevice() = default;
  virtual std::uint64_t Size() const = 0;
  virtual bool ReadOnly() const = 0;
  // kOk, kSectorNotFound for a range past the end, kReadFault / kWriteFault for a host
  // failure, kWriteProtected for a write to a read-only image.
  virtual int Read(std::uint64_t offset, void* buffer, std::size_t count) = 0;
  virtual int Write(std::uint64_t offset, const void* buffer, std::size_t count) = 0;
  // Makes what was written durable (fdatasync for a file).
  virtual int Sync() = 0;
  // Whether something other than this device changed the image (or put another file in
  // its place) since the last look: a mounted volume must then be read afresh.
  virtual bool ChangedOutside() = 0;
};

// An image file or a block device. Open answers kNotReady for a missing file and opens a
// file without write permission (or when asked) read-only.
class ImageFile final : public ImageDevice {
 public:
  static int Open(const std::string& path, bool readOnly, std::unique_ptr<ImageDevice>& device);
  // Makes (or replaces the contents of) a regular file of exactly size bytes, all zero.
  static int Create(const std::string& path, std::uint64_t size, std::unique_ptr<ImageDevice>& device);
  ~ImageFile() override;

  std::uint64_t Size() const override { return size_; }
  bool ReadOnly() const override { return readOnly_; }
  int Read(std::uint64_t offset, void* buffer, std::size_t count) override;
  int Write(std::uint64_t offset, const void* buffer, std::size_t count) override;
  int Sync() override;
  // A look at the file's identity, size and modification time: one stat of the path and
  // one of the open file. Changes made through this device since the last look are ours.
  bool ChangedOutside() override;

 private:
  struct Identity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0;  // nanoseconds
    bool operator==(const Identity&) const = default;
  };
  ImageFile(int fd, std::string path, std::uint64_t size, bool readOnly);
  bool IdentityOf(bool ofPath, Identity& identity) const;
  int fd_;
  std::string path_;
  std::uint64_t size_;
  bool readOnly_;
  Identity known_;
  bool wrote_ = false;  // written since the last look
};

// An image held in memory (tests, fuzzing).
class MemoryImage final : public ImageDevice {
 public:
  explicit MemoryImage(std::vector<std::uint8_t> bytes, bool readOnly = false)
      : bytes_(std::move(bytes)), readOnly_(readOnly) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadOnly() const override { return readOnly_; }
  int Read(std::uint64_t offset, void* buffer, std::size_t count) override;
  int Write(std::uint64_t offset, const void* buffer, std::size_t count) override;
  int Sync() override { return 0; }
  bool ChangedOutside() override { return false; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  bool readOnly_;
};

}  // namespace platform::fat
