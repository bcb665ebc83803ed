#pragma once
// Host programs the tests check the program's output with (mtools, dosfstools): found in
// the usual places, run with the environment mtools needs to take any image.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace testsupport {

// The full path of a host program, or "" when it is not installed.
inline std::string HostToolPath(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/bin/", "/sbin/"}) {
    const std::string path = dir + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// Runs an mtools or dosfstools program; the test fails when it is missing (scripts/setup.sh
// installs them).
inline RunResult RunHostTool(const std::string& name, std::vector<std::string> args) {
  const std::string path = HostToolPath(name);
  EXPECT_FALSE(path.empty()) << name << " is not installed (scripts/setup.sh installs it)";
  if (path.empty()) return {};
  args.insert(args.begin(), path);
  return Run(args, {"MTOOLS_SKIP_CHECK=1", "MTOOLS_LOWER_CASE=0", "MTOOLSRC=/dev/null"});
}

// fsck.fat -n finds nothing to repair in the image; its report otherwise.
inline ::testing::AssertionResult FsckClean(const std::string& image) {
  const RunResult result = RunHostTool("fsck.fat", {"-n", image});
  if (result.status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "fsck.fat -n " << image << " (status " << result.status << "):\n"
                                       << result.out << result.err;
}

}  // namespace testsupport
