// A file written whole: the new text replaces the old at once, a failed write leaves the old
// file as it was, and no new file stays behind either way. And the user's XDG folders.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/drives/UserFolders.h"
#include "platform/drives/WholeFile.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::drives::WriteWholeFile;

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(WholeFile, ReplacesTheTextAndKeepsTheFilesPermissions) {
  testsupport::ScratchDir scratch;
  scratch.Write("state", "old text that is longer than the new one\n");
  scratch.Write("beside", "untouched\n");
  ASSERT_EQ(chmod((scratch / "state").c_str(), 0640), 0);
  EXPECT_EQ(WriteWholeFile(scratch / "state", "new\n", 0600), 0);
  EXPECT_EQ(scratch.Read("state"), "new\n");
  EXPECT_EQ(ModeOf(scratch / "state"), 0640u);
  EXPECT_EQ(scratch.Read("beside"), "untouched\n");
  EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"beside", "state"}));
}

TEST(WholeFile, AFileMadeAnewGetsTheModeAskedFor) {
  testsupport::ScratchDir scratch;
  const mode_t mask = umask(022);
  EXPECT_EQ(WriteWholeFile(scratch / "fresh", "", 0666), 0);
  umask(mask);
  EXPECT_EQ(ModeOf(scratch / "fresh"), 0644u);
  EXPECT_EQ(scratch.Read("fresh"), "");
  EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"fresh"}));
}

TEST(WholeFile, AWriteThatCannotBeMadeLeavesWhatWasThere) {
  testsupport::ScratchDir scratch;
  scratch.Write("folder/inside", "kept\n");
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {scratch / "gone/state", ENOENT},  // its folder is not there
      {scratch / "folder", EISDIR},       // the name is a folder's
      {scratch / "folder/", EINVAL},      // no file named
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteWholeFile(c.path, "new\n", 0600), c.error) << c.path;
    EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"folder"})) << c.path;
    EXPECT_EQ(NamesIn(scratch / "folder"), (std::set<std::string>{"inside"})) << c.path;
    EXPECT_EQ(scratch.Read("folder/inside"), "kept\n") << c.path;
  }
}

constexpr rlim_t kSizeLimit = 4096;

// Exits 0 when a write stopped partway by the file-size limit fails with EFBIG.
[[noreturn]] void WritePastTheSizeLimit(const std::string& path) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{kSizeLimit, kSizeLimit};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
  std::_Exit(WriteWholeFile(path, std::string(2 * kSizeLimit, 'x'), 0600) == EFBIG ? 0 : 1);
}

TEST(WholeFile, AWriteThatFailsPartwayLeavesTheOldFileAndNoOther) {
  testsupport::ScratchDir scratch;
  scratch.Write("state", "A=1\n");
  EXPECT_EXIT(WritePastTheSizeLimit(scratch / "state"), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(scratch.Read("state"), "A=1\n");
  EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"state"}));
}

}  // namespace

namespace {

using platform::drives::UserFolder;
using platform::drives::UserFolderPath;

// The XDG variable when it is an absolute path, else HOME's folder, else nothing.
TEST(UserFolders, TheVariableElseTheFolderUnderHome) {
  const std::string savedHome = std::getenv("HOME"), savedData = std::getenv("XDG_DATA_HOME"),
                    savedState = std::getenv("XDG_STATE_HOME");
  struct Case {
    const char* home;
    const char* own;  // nullptr: not set
    std::string data, state;
  };
  const Case cases[] = {
      {"/h", "/x/own", "/x/own", "/x/own"},
      {"/h", nullptr, "/h/.local/share", "/h/.local/state"},
      {"/h", "relative", "/h/.local/share", "/h/.local/state"},
      {"/h", "", "/h/.local/share", "/h/.local/state"},
      {"relative", nullptr, "", ""},
  };
  for (const Case& c : cases) {
    setenv("HOME", c.home, 1);
    for (const char* variable : {"XDG_DATA_HOME", "XDG_STATE_HOME"}) {
      if (c.own) setenv(variable, c.own, 1); else unsetenv(variable);
    }
    EXPECT_EQ(UserFolderPath(UserFolder::kData), c.data) << c.home << " " << (c.own ? c.own : "(unset)");
    EXPECT_EQ(UserFolderPath(UserFolder::kState), c.state) << c.home << " " << (c.own ? c.own : "(unset)");
  }
  setenv("HOME", savedHome.c_str(), 1);
  setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  setenv("XDG_STATE_HOME", savedState.c_str(), 1);
}

}  // namespace
