// What the records of work under way (a replace, a rewrite in place) keep of an image.

#include <string>

#include "platform/drives/image/ImageDriveMedium.h"

namespace platform::drives {

int ImageDriveMedium::MediumIdentity(std::string& identity) {
  if (!volume_) return kNotReady;
  identity = IdentitySpace() + ":" + std::to_string(image_.VolumeOffset());
  return kOk;
}

}  // namespace platform::drives
