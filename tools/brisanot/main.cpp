// BRISANOT DRIVE:LISTFILE — writes the list of the drive's directories into LISTFILE in
// the current directory. Exit status 0 when the list is complete; 1 when the drive cannot
// be read or the list cannot be written (no list file is left then); 2 for a bad argument.

#include <cstdio>
#include <string>

#include "KernelDrive.h"
#include "ScanArgument.h"
#include "TreeScan.h"

namespace {

constexpr int kListed = 0, kFailed = 1, kUsage = 2;

class CreateOnRootRead final : public brisanot::ScanStart {
 public:
  explicit CreateOnRootRead(brisanot::ListFile& file) : file_(file) {}
  bool RootRead() override { return file_.Create(); }

 private:
  brisanot::ListFile& file_;
};

}  // namespace

int main(int argc, char** argv) {
  brisanot::ScanArgument argument;
  if (argc != 2 || !brisanot::ParseScanArgument(argv[1], argument)) {
    std::fprintf(stderr, "usage: brisanot D:LISTFILE  (for example C:\\CDIRTREE.001)\n");
    return kUsage;
  }
  if (const std::string error = brisanot::SetUpDrivesFromEnvironment(); !error.empty()) {
    std::fprintf(stderr, "brisanot: %s\n", error.c_str());
    return kUsage;
  }
  brisanot::KernelDirectories directories;
  brisanot::ListFile file(argument.listFile);
  CreateOnRootRead start(file);
  const platform::kernel::DrivesHeldOpen held;  // one request after another: the drive's root opened once
  // The scan never comes back to a directory it has left: the kernel keeps the 8.3 tables
  // of the current path only, so memory and look-ups stay flat however large the tree.
  const platform::kernel::WalkKeepsItsPathOnly pathOnly;
  switch (brisanot::ScanTree(directories, argument.drive, start, file)) {
    case brisanot::ScanOutcome::kDone:
      if (file.Finish()) return kListed;
      file.Discard();
      std::fprintf(stderr, "brisanot: %s could not be written\n", argument.listFile.c_str());
      return kFailed;
    case brisanot::ScanOutcome::kRootUnreadable:
      file.Discard();
      std::fprintf(stderr, "brisanot: drive %c: cannot be read\n", argument.drive);
      return kFailed;
    case brisanot::ScanOutcome::kWriteFailed:
      file.Discard();
      std::fprintf(stderr, "brisanot: %s could not be written\n", argument.listFile.c_str());
      return kFailed;
  }
  return kFailed;
}
