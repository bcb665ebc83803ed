#pragma once
// The private folder that holds the copies a host program gets of files on a drive without
// host paths (an image): made with mode 0700 under $XDG_RUNTIME_DIR, else $TMPDIR, else
// /tmp, on first use, and removed with everything in it when the object goes. Should the
// program be told to end meanwhile (a signal that ends it), the signal's handler removes
// it too (terminal/TerminalSignals.h: AtEndingSignal).
//
// A program killed outright (kill -9) leaves its folder; the next one made in the same
// place removes those first. A folder is named dosutil-staged-PID-XXXXXX (PID its maker's)
// and held locked (flock) by its maker while it lives. Only a folder of exactly that name,
// of this user, no link, whose maker's number names no process and whose lock nobody holds
// is removed: the number covers the moment between making and locking (and keeps the
// folders of makers that lock nothing apart), the lock covers a maker whose number means
// nothing here (another process namespace). A number taken again by another process keeps
// the folder until that one ends.

#include <string>

#include "platform/drives/HostFd.h"

namespace platform {

class StagingFolder {
 public:
  StagingFolder() = default;
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  // The folder, made now when it is not there yet; empty when it cannot be made.
  const std::string& Path();

 private:
  std::string path_;
  drives::HostFd lock_;  // the folder, held locked
  int slot_ = -1;  // its place in the list the signal handler removes
};

// Removes a folder and everything beneath it (links are removed, never followed); what
// lies deeper than a bound is left. Async-signal-safe.
void RemoveFolderTree(const char* path);

}  // namespace platform
