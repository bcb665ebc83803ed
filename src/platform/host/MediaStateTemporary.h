#pragma once
// The file the programs the module runs share the media slots through (drives/
// MediaStateFile.h): "dosutil-media-PID-XXXXXX" in $TMPDIR (else /tmp), PID the module's
// process. It is removed when the module ends, by exit or by an ending signal; after a
// kill -9 the next run's sweep removes it.

#include <string>

namespace platform {

// Sweeps the folder (RemoveLeftMediaFiles), then makes the file, empty and private, and
// sees to its removal; its path, or "" when it could not be made.
std::string MakeMediaStateTemporary();

// Removes from the folder the media files that runs no longer running left: a regular file
// of this user named "dosutil-media-PID-XXXXXX" whose process is gone, and one of the form
// of earlier builds, without a process number, untouched for more than a day.
void RemoveLeftMediaFiles(const std::string& folder);

}  // namespace platform
