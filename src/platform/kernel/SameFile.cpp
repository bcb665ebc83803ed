/*
 * Tells whether two DOS paths name one file by turning each into a host path and comparing the
 * device and inode numbers that stat gives, links followed.
 */
#include <sys/stat.h>

#include "platform/kernel/DosKernel.h"

namespace platform::kernel {

namespace {
bool HostFile(const std::string& dosPath, struct stat& status) {
  std::string hostPath;
  if (ToHostPath(dosPath, hostPath) != kOk) return false;
  return stat(hostPath.c_str(), &status) == 0;
}
}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  if (!HostFile(a, first) || !HostFile(b, second)) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace platform::kernel
