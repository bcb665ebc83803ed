#pragma once
// The answers of the FAT driver: the DOS error codes every kind of drive answers in
// (drives/DosCodes.h, 0 = success), brought into the driver's namespace. The device
// conditions it answers: 19 the image cannot be written, 21 no medium, 27 a sector past
// the end of the image or of the disk, 29 the host failed to write the image, 30 the host
// failed to read it or the file system is damaged there, 31 not a FAT file system this
// driver can read, 34 the medium under an open volume was changed.

#include "platform/drives/DosCodes.h"

namespace platform::fat {

using Error = drives::Error;
using enum drives::Error;

}  // namespace platform::fat
