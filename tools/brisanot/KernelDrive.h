#pragma once
// The scanner's only contact with the platform: the drive map and current directories
// from the environment, directories read through the kernel's 8.3 view, and the list file
// written through the kernel into the current directory of the current drive.

#include <string>
#include <string_view>
#include <vector>

#include "TreeScan.h"
#include "platform/kernel/DosKernel.h"

namespace brisanot {

// Sets the drives up as the program that started us left them; an error text, or empty.
std::string SetUpDrivesFromEnvironment();

class KernelDirectories final : public DirectorySource {
 public:
  bool Subdirectories(const std::string& path, std::vector<std::string>& names) override;
  bool SameDirectory(const std::string& a, const std::string& b) override;

 private:
  std::vector<platform::kernel::FindData> noFiles_;
};

// The list file, by its bare name, written in large pieces; lines end with CR LF.
class ListFile final : public LineSink {
 public:
  explicit ListFile(std::string name) : name_(std::move(name)) {}
  ~ListFile() override;
  // Creates (or empties) the file; false when it cannot be made.
  bool Create();
  bool WriteLine(std::string_view line) override;
  // Writes what is left and closes; false when the disk took less than all.
  bool Finish();
  // Closes and deletes the file, and deletes a file of that name left from before.
  void Discard();

 private:
  bool Flush();

  std::string name_;
  std::string buffer_;
  int handle_ = -1;
};

}  // namespace brisanot
