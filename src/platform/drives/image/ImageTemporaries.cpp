// Temporaries in flight on an image: marked in use while this program writes them, so that
// the sweep of temporaries a stop left, in another program on the same image file, leaves
// them alone (ImageMarks.h).

#include "platform/drives/image/ImageDriveMedium.h"

namespace platform::drives {

int ImageDriveMedium::EntryOf(const DosPath& path, std::uint64_t& entry) {
  std::uint64_t offset = 0;
  if (const int error = volume_->Locate(path, offset)) return error;
  entry = image_.VolumeOffset() + offset;
  return kOk;
}

int ImageDriveMedium::EndingMark(const DosPath& path, const std::function<int()>& change) {
  std::uint64_t entry = 0;
  const bool located = !marks_.Empty() && EntryOf(path, entry) == kOk;
  const int error = change();
  if (located && error == kOk) marks_.Release(entry);  // nothing where it holds no mark
  return error;
}

// An existing file is emptied by the create only under its mark; a new one is marked once
// its entry is made. A sweep elsewhere that holds the mark of the new entry is deleting it
// (it was made between the sweep's look and its mark): the create fails as one refused.
int ImageDriveMedium::CreateTemporary(const DosPath& path, std::uint8_t attributes, std::unique_ptr<OpenedFile>& file) {
  std::uint64_t before = 0;
  const bool existed = EntryOf(path, before) == kOk;
  const bool heldBefore = existed && marks_.Holds(before);
  if (existed && marks_.Take(before) == InUseMark::kHeldElsewhere) return kAccessDenied;
  if (const int error = Create(path, attributes, file)) {
    if (existed && !heldBefore) marks_.Release(before);
    return error;
  }
  std::uint64_t entry = 0;
  if (EntryOf(path, entry) != kOk || (existed && entry == before)) return kOk;
  if (existed) marks_.Release(before);
  if (marks_.Take(entry) == InUseMark::kHeldElsewhere) {
    file.reset();
    return kAccessDenied;
  }
  return kOk;
}

// A temporary of this program's own goes as any file does (refused while open); another's
// only under its mark, taken here without waiting, so that one in flight stays.
int ImageDriveMedium::UnderMark(const DosPath& path, const std::function<int()>& change) {
  std::uint64_t entry = 0;
  if (const int error = EntryOf(path, entry)) return error;
  if (marks_.Holds(entry)) return EndingMark(path, change);
  const InUseMark mark = marks_.Take(entry);
  if (mark == InUseMark::kHeldElsewhere) return kAccessDenied;
  const int error = change();
  if (mark == InUseMark::kTaken) marks_.Release(entry);
  return error;
}

int ImageDriveMedium::DeleteTemporary(const DosPath& path) {
  return UnderMark(path, [&] { return volume_->Delete(path); });
}

int ImageDriveMedium::RenameTemporary(const DosPath& from, const DosPath& to) {
  return UnderMark(from, [&] { return volume_->Rename(from, to); });
}

}  // namespace platform::drives
