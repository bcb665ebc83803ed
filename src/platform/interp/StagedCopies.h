#pragma once
// A host program can open only host paths, and a drive without them (an image) has none:
// such a file reaches the program as a staged copy. It is read through the kernel into a
// private folder (StagingFolder.h) under its DOS name, and the program is given that path;
// a directory is staged with its files, one level; a name that does not exist yet is given
// as a place in the folder where the program may make it. When the program has ended, what
// it changed or made goes back through the kernel the way Copy replaces a file: written
// beside the old one under a temporary name (KernelWriteBack.h) and renamed when complete,
// so a failure or a stop leaves the old file as it was (the signals that end the program
// wait until the file in flight is complete: pc/EndHold.h); in place only where both would
// not fit on the disk but the new one fits where the old one was; not at all where it fits
// in neither.
// It is dated with the copy's last write, as the disk keeps dates. A file the program
// deleted stays on the disk, and is said so; one it deleted and wrote again under its name
// in other case (as editors save) is that file changed. Of names that differ only in case
// the one under the DOS name goes back, and another with other content is said not copied. On a write-protected drive the copies are
// read-only and whatever the program changed is dropped, with a message.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/interp/HostArguments.h"
#include "platform/interp/StagingFolder.h"

namespace platform {

class StagedCopies {
 public:
  // Stages every argument marked for it, its text becoming the staged host path. False with
  // the DOS error and the drive when one cannot be (a new file on a write-protected drive,
  // a file that cannot be read).
  bool Stage(std::vector<HostArgument>& arguments, int& error, int& drive);
  // Stages a directory (its full DOS path) as a program's current folder; the host folder.
  bool StageDirectory(const std::string& dosPath, int drive, std::string& hostFolder, int& error);
  // The staged copy of an existing file (its full DOS path): the one in a staged directory,
  // else one staged now. Empty with the error when it cannot be.
  std::string StageFile(const std::string& dosPath, int drive, int& error);

  // Once the program has ended: writes back what changed; one line for each file that
  // could not go back, or that the program deleted.
  std::vector<std::string> WriteBack();

 private:
  struct File {
    std::string dosPath;  // its full DOS path
    std::string host;     // the staged copy
    int drive = 0;
    bool existed = false;
    std::uint64_t size = 0, hash = 0;  // the copy as staged
    int directory = -1;   // the staged directory it is in, -1 when staged alone
  };
  struct Directory {
    std::string dosPath;
    std::string host;
    int drive = 0;
  };

  const Directory* StagedDirectoryOf(const std::string& dosPath) const;
  std::string NewPlace();
  int CopyIn(File& file, bool readOnly);
  void WriteBackFile(const File& file, std::vector<std::string>& lines);
  void WriteBackDirectory(int index, std::vector<std::string>& lines);

  StagingFolder folder_;
  int places_ = 0;
  std::vector<File> files_;
  std::vector<Directory> directories_;
};

}  // namespace platform
