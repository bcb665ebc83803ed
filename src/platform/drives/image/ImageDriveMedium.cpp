/*
 * Answers a drive's requests from a FAT volume inside an image file. BeginRequest mounts the image
 * and keeps the volume in volume_; the methods that take a path use it unchecked, so they need a
 * successful BeginRequest first, and EndRequest drops it again. Open and Create wrap the driver's
 * file in an ImageOpenFile holding its own share of the volume, so an open file can outlast the
 * request that made it. Format and WriteWholeImage go by the image's path instead, after ejecting
 * the image and letting go of the marks.
 */
#include "platform/drives/image/ImageDriveMedium.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "platform/drives/DosTime.h"
#include "platform/drives/fat/FatErrors.h"

namespace platform::drives {

namespace {

fat::Stamp Now() {
  fat::Stamp stamp;
  ToDosDateTime(std::time(nullptr), stamp.date, stamp.time);
  return stamp;
}

EntryInfo InfoOf(const fat::DirEntry& entry) {
  EntryInfo info;
  // Keeps the six DOS attribute bits, read-only up to archive, and drops the top two.
  info.attributes = entry.attributes & 0x3F;
  info.date = entry.date;
  info.time = entry.time;
  info.directory = entry.IsDirectory();
  info.size = info.directory ? 0 : std::min(entry.size, kLargestShownSize);
  return info;
}

// The label's 8.3 form: its first eight characters, a dot and the last three when there
// are any, trailing blanks dropped.
std::string LabelText(const std::string& packed) {
  std::string base = packed.substr(0, 8), extension = packed.size() > 8 ? packed.substr(8) : std::string();
  while (!extension.empty() && extension.back() == ' ') extension.pop_back();
  // Blanks of the base go only when no extension is left: "DATA" padded to eleven characters gives
  // "DATA", but "DATA    001" gives "DATA    .001".
  if (extension.empty()) {
    while (!base.empty() && base.back() == ' ') base.pop_back();
    return base;
  }
  return base + "." + extension;
}

class ImageOpenFile final : public OpenedFile {
 public:
  ImageOpenFile(std::shared_ptr<fat::Volume> volume, fat::File file, bool reading, bool writing)
      : volume_(std::move(volume)), file_(std::move(file)), reading_(reading), writing_(writing) {}
  ~ImageOpenFile() override {
    // An error of this close is lost; a caller that needs it must call Close itself.
    if (file_.IsOpen()) volume_->Close(file_);
  }

  int Read(void* buffer, std::size_t count, std::size_t& got) override {
    got = 0;
    if (!reading_) return kAccessDenied;
    const int error = volume_->Read(file_, position_, buffer, count, got);
    // Advances by what was really transferred, even beside an error, so the next read goes on
    // after the last byte delivered.
    position_ += got;
    return error;
  }
  int Write(const void* buffer, std::size_t count, std::size_t& written) override {
    written = 0;
    if (!writing_) return kAccessDenied;
    const int error = volume_->Write(file_, position_, buffer, count, written, Now());
    position_ += written;
    return error;
  }
  int Truncate() override {
    if (!writing_) return kAccessDenied;
    // A seek may put the position past 4 GB, while a FAT size has 32 bits. Without the cap a
    // position of 0x100000005 would be cast to 5 and cut the file to five bytes.
    const std::uint64_t size = std::min<std::uint64_t>(position_, 0xFFFFFFFFu);
    return volume_->Resize(file_, static_cast<std::uint32_t>(size), Now());
  }
  int Seek(std::int64_t offset, Whence whence, std::int64_t& position) override {
    const std::int64_t base = whence == Whence::kStart     ? 0
                              : whence == Whence::kCurrent ? static_cast<std::int64_t>(position_)
                                                           : static_cast<std::int64_t>(file_.Size());
    // A target before the start is refused with the position left as it was: -120 from the end of
    // a 100-byte file would be -20. A target past the end is accepted.
    if (base + offset < 0) return kInvalidFunction;
    position_ = static_cast<std::uint64_t>(base + offset);
    position = base + offset;
    return kOk;
  }
  int GetDateTime(std::uint16_t& date, std::uint16_t& time) override {
    date = file_.Entry().date;
    time = file_.Entry().time;
    return kOk;
  }
  int SetDateTime(std::uint16_t date, std::uint16_t time) override {
    return volume_->SetDateTime(file_, fat::Stamp{date, time});
  }
  int Close() override { return volume_->Close(file_); }

 private:
  std::shared_ptr<fat::Volume> volume_;
  fat::File file_;
  bool reading_, writing_;
  std::uint64_t position_ = 0;
};

}  // namespace

int ImageDriveMedium::BeginRequest() {
  const int error = image_.Mount(volume_);
  // After a failed mount no volume of an earlier request may stay behind, as WriteProtected would
  // take its answer from it.
  if (error) volume_.reset();
  return error;
}

bool ImageDriveMedium::WriteProtected() const {
  if (image_.ReadOnly()) return true;
  if (volume_) return volume_->ReadOnly();
  if (const fat::Volume* mounted = image_.Mounted()) return mounted->ReadOnly();
  // Asked only when nothing is mounted. A missing file fails the first test and so counts as not
  // protected, rather than as a protected disk.
  return access(image_.path().c_str(), F_OK) == 0 && access(image_.path().c_str(), W_OK) != 0;
}

int ImageDriveMedium::Look(const DosPath& path, EntryInfo& info) {
  fat::DirEntry entry;
  if (const int error = volume_->Stat(path, entry)) return error;
  info = InfoOf(entry);
  return kOk;
}

int ImageDriveMedium::List(const DosPath& directory, const NameFilter& wanted, std::vector<ListedEntry>& entries) {
  std::vector<fat::DirEntry> found;
  if (const int error = volume_->List(directory, found)) return error;
  for (const fat::DirEntry& entry : found) {
    // A volume label lies in the directory as an entry of its own but is no file.
    if (entry.IsVolume()) continue;
    std::string name = fat::UnpackName(entry.name);
    if (!wanted(name)) continue;
    entries.push_back(ListedEntry{std::move(name), InfoOf(entry)});
  }
  return kOk;
}

int ImageDriveMedium::VolumeLabel(std::string& label) {
  std::string packed;
  if (const int error = volume_->Label(packed)) return error;
  label = packed.empty() ? std::string() : LabelText(packed);
  return kOk;
}

int ImageDriveMedium::VolumeSerial(std::uint32_t& serial, bool& has) {
  // The extended boot record: its signature at 26h, the serial number after it.
  constexpr std::uint64_t kSignatureOffset = 0x26;
  constexpr std::uint8_t kExtendedSignature = 0x29;
  std::uint8_t fields[5] = {};
  if (const int error = volume_->device().Read(kSignatureOffset, fields, sizeof fields)) return error;
  has = fields[0] == kExtendedSignature;
  // The serial is stored low byte first: 29 78 56 34 12 gives 12345678h. Each byte is widened
  // before its shift so that the top one cannot run into an int's sign bit. Without the signature
  // the call still succeeds, with has false and a serial of 0.
  serial = has ? std::uint32_t{fields[1]} | std::uint32_t{fields[2]} << 8 | std::uint32_t{fields[3]} << 16 |
                     std::uint32_t{fields[4]} << 24
               : 0;
  return kOk;
}

int ImageDriveMedium::MakeDirectory(const DosPath& path) { return volume_->MakeDirectory(path, Now()); }
int ImageDriveMedium::RemoveDirectory(const DosPath& path) { return volume_->RemoveDirectory(path); }
int ImageDriveMedium::Rename(const DosPath& from, const DosPath& to) {
  // The change is passed as a callable so that a mark held for the old name goes only after it
  // succeeded; a failed rename leaves the file marked.
  return EndingMark(from, [&] { return volume_->Rename(from, to); });
}
int ImageDriveMedium::Delete(const DosPath& path) {
  return EndingMark(path, [&] { return volume_->Delete(path); });
}

int ImageDriveMedium::SetAttributes(const DosPath& path, const EntryInfo& current, std::uint8_t attributes) {
  // The directory bit comes from the entry as it is now, not from the caller: read-only (01h)
  // asked for a directory is passed on as 11h.
  const std::uint8_t kept = current.directory ? fat::kAttrDirectory : 0;
  return volume_->SetAttributes(path, static_cast<std::uint8_t>(attributes | kept));
}

int ImageDriveMedium::SetDirectoryDateTime(const DosPath& path, std::uint16_t date, std::uint16_t time) {
  return volume_->SetEntryDateTime(path, fat::Stamp{date, time});
}

int ImageDriveMedium::Open(const DosPath& path, bool reading, bool writing, std::unique_ptr<OpenedFile>& file) {
  fat::File opened;
  if (const int error = volume_->Open(path, writing, opened)) return error;
  // The volume is told only about writing; the reading right is kept and checked in the
  // ImageOpenFile.
  file = std::make_unique<ImageOpenFile>(volume_, std::move(opened), reading, writing);
  return kOk;
}

int ImageDriveMedium::Create(const DosPath& path, std::uint8_t attributes, std::unique_ptr<OpenedFile>& file) {
  fat::File created;
  if (const int error = volume_->Create(path, attributes, Now(), created)) return error;
  file = std::make_unique<ImageOpenFile>(volume_, std::move(created), true, true);
  return kOk;
}

int ImageDriveMedium::GetDiskFigures(DiskFigures& figures) {
  const std::shared_ptr<fat::Volume> volume = volume_;
  if (!volume) return kNotReady;
  const fat::Layout& layout = volume->layout();
  figures.bytesPerSector = 512;
  // Clusters are counted in 512-byte sectors, to match the figure above: 2048 bytes give 4.
  figures.sectorsPerCluster = static_cast<std::uint16_t>(layout.ClusterBytes() / 512);
  // Capped before the cast, since a count of 70000 would otherwise wrap to 4464.
  figures.totalClusters = static_cast<std::uint16_t>(std::min<std::uint32_t>(volume->TotalClusters(), 0xFFFF));
  figures.freeClusters = static_cast<std::uint16_t>(std::min<std::uint32_t>(volume->FreeClusters(), 0xFFFF));
  return kOk;
}

const DiskFormat* ImageDriveMedium::Capacity() { return image_.Format(); }

int ImageDriveMedium::Format(const DiskFormat& format, drives::TrashReport& report) {
  if (image_.path().empty()) return kNotReady;  // an empty slot: no diskette to format
  if (image_.FixedDisk()) return kGeneralFailure;
  // Comes after the refusals above, so a refused format leaves the mounted image and its marks
  // alone. Both belong to the file about to be replaced and must be gone before that.
  image_.Eject();
  marks_.ReleaseAll();
  return FormatImage(image_.path(), image_.ReadOnly(), format, report);
}

int ImageDriveMedium::WriteWholeImage(const ImageSource& source, drives::TrashReport& report) {
  if (image_.path().empty()) return kNotReady;
  if (image_.FixedDisk()) return kGeneralFailure;
  image_.Eject();
  marks_.ReleaseAll();
  return CopyImage(source, image_.path(), image_.ReadOnly(), report);
}

std::string ImageDriveMedium::IdentitySpace() const {
  std::string resolved = image_.path();
  // Given no buffer, realpath allocates the result, hence the free. It returns null for a path
  // that names nothing, and the path then stays as given.
  if (char* real = resolved.empty() ? nullptr : realpath(resolved.c_str(), nullptr)) {
    resolved = real;
    std::free(real);
  }
  return "image:" + resolved;
}

int ImageDriveMedium::Identify(const DosPath& path, FileIdentity& identity) {
  std::uint64_t offset = 0;
  if (const int error = volume_->Locate(path, offset)) return error;
  // The entry's offset in the volume is moved by the partition's start, so equal offsets in two
  // partitions of one disk stay apart: 10240 in a partition starting at 32256 becomes 42496.
  identity = FileIdentity{IdentitySpace(), image_.VolumeOffset() + offset, 0};
  return kOk;
}

}  // namespace platform::drives
