#pragma once
// The private folder that holds the copies a host program gets of files on a drive without
// host paths (an image): made with mode 0700 under $XDG_RUNTIME_DIR, else $TMPDIR, else
// /tmp, on first use, and removed with everything in it when the object goes. Should the
// program be told to end meanwhile (a signal that ends it), the signal's handler removes
// it too (terminal/TerminalSignals.h: AtEndingSignal).

#include <string>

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
  int slot_ = -1;  // its place in the list the signal handler removes
};

// Removes a folder and everything beneath it (links are removed, never followed); what
// lies deeper than a bound is left. Async-signal-safe.
void RemoveFolderTree(const char* path);

}  // namespace platform
