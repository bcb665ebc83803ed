// New files without a name until they are whole on a host-directory drive (UnnamedFiles.h):
// a copy to a new name is never seen half written, and a stop leaves no temporary behind.
// A drive of fixed capacity counts its clusters by the files its directories name, so it
// makes none: its copies go through a named temporary.

#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/drives/ErrnoToDos.h"
#include "platform/drives/HostDirectoryMedium.h"
#include "platform/drives/HostDirectoryPlace.h"
#include "platform/drives/HostFd.h"
#include "platform/drives/HostOpenFile.h"
#include "platform/drives/UnnamedFiles.h"

namespace platform::drives {

// A drive mapped with a format never makes them; on another, the medium record may name a
// capacity, and CreateUnnamed, which looks at it once in its request, then refuses.
bool HostDirectoryMedium::MakesUnnamed() { return !readOnly_ && mappedFormat_ == nullptr; }

int HostDirectoryMedium::CreateUnnamed(const DosPath& path, std::uint8_t attributes, std::unique_ptr<OpenedFile>& file) {
  if (Capacity() != nullptr) return kInvalidFunction;
  Place place;
  if (const int error = Resolve(path, place)) return error;
  if (place.root || place.exists) return kAccessDenied;
  const int parent = DirectoryFd(place.dirRel);
  if (parent < 0) return kInvalidFunction;  // the named way tells why
  HostFd fd(OpenUnnamed(parent, 0666));
  if (!fd.open()) return kInvalidFunction;
  // Attributes the host cannot keep do not undo the file; a device condition does fail it.
  std::uint32_t mode = 0;
  const int error = ApplyAttributes(fd.get(), attributes, place.leafHost, false, true, &mode);
  if (IsDeviceCondition(error)) return error;
  auto made = std::make_unique<HostOpenFile>(fd.release(), shared_from_this());
  made->MadeUnnamed(error == kOk ? std::optional<std::uint32_t>(mode) : std::nullopt);
  file = std::move(made);
  return kOk;
}

int HostDirectoryMedium::NameUnnamed(OpenedFile& file, const DosPath& path) {
  auto* unnamed = dynamic_cast<HostOpenFile*>(&file);
  if (!unnamed) return kInvalidFunction;
  unnamed->Named();  // named or not, it is now as any file of the drive
  Place place;
  if (const int error = Resolve(path, place)) return error;
  if (place.root) return kAccessDenied;
  if (place.exists) return kFileExists;
  std::string leaf;
  int parent = -1;
  if (const int error = ParentForChange(place, parent, leaf)) return error;
  const bool current = BeforeOwnChange(place.dirRel);
  Changed();
  const int error = drives::NameUnnamed(unnamed->Descriptor(), parent, leaf.c_str());
  if (error == 0) {
    views_.View(place.dirRel).Add(leaf, false);
    Patched(place.dirRel, current);
  }
  CloseDirectory();  // as after every change of the disk
  if (error == EEXIST) return kFileExists;
  return error == 0 ? kOk : HostErrorCode(error, true, true);
}

}  // namespace platform::drives
