#include "rt/Files.h"

#include "platform/kernel/DosKernel.h"
#include "rt/KernelToRunTimeError.h"
#include "rt/RunTimeErrors.h"

namespace rt {

namespace {

namespace kernel = platform::kernel;

using KernelCall = int (*)(const std::string&);

// One kernel call on one path, with the path checked first and critical errors failed.
bool Run(KernelCall call, const std::string& path, Target target) {
  if (!IsAcceptablePath(path)) {
    RaiseError(kRtBadFileName);
    return false;
  }
  CriticalErrorsFail guard;
  return Check(call(path), target);
}

}  // namespace

// With a drive letter this changes that drive's current directory and leaves the current
// drive alone, as CHDIR does.
bool ChangeDir(const std::string& path) {
  return Run(kernel::ChangeDirectory, path, Target::kDirectory);
}

bool MakeDir(const std::string& path) { return Run(kernel::MakeDirectory, path, Target::kDirectory); }

bool RemoveDir(const std::string& path) {
  return Run(kernel::RemoveDirectory, path, Target::kDirectory);
}

bool RenameEntry(const std::string& from, const std::string& to) {
  if (!IsAcceptablePath(from) || !IsAcceptablePath(to)) {
    RaiseError(kRtBadFileName);
    return false;
  }
  CriticalErrorsFail guard;
  return Check(kernel::Rename(from, to), Target::kFile);
}

bool DeleteFile(const std::string& path) { return Run(kernel::Delete, path, Target::kFile); }

}  // namespace rt
