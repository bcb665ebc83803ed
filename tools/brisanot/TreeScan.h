#pragma once
// The walk over a drive's directories: every directory below the root, one full path with
// its drive a line (C:\DOS\UTIL), each directory directly followed by its subdirectories,
// siblings in name order. A directory that is one of its own ancestors (a link back up the
// tree) is listed but not entered, so every walk ends. Memory holds the current path and
// the siblings still to visit on it, never the whole tree.

#include <string>
#include <string_view>
#include <vector>

namespace brisanot {

// Where the directories come from.
class DirectorySource {
 public:
  virtual ~DirectorySource() = default;
  // The 8.3 names of the subdirectories of a directory (a DOS path with its drive; "C:\"
  // for the root), in any order; false when the directory cannot be read.
  virtual bool Subdirectories(const std::string& path, std::vector<std::string>& names) = 0;
  // Whether two directories are one and the same.
  virtual bool SameDirectory(const std::string& a, const std::string& b) = 0;
};

// Where the lines go; false when a line could not be written.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual bool WriteLine(std::string_view line) = 0;
};

enum class ScanOutcome {
  kDone,
  kRootUnreadable,  // nothing written
  kWriteFailed,
};

// Called once the root has been read, before the first line; false stops the scan as a
// failed write (the list file could not be made).
class ScanStart {
 public:
  virtual ~ScanStart() = default;
  virtual bool RootRead() = 0;
};

ScanOutcome ScanTree(DirectorySource& source, char drive, ScanStart& start, LineSink& sink);

}  // namespace brisanot
