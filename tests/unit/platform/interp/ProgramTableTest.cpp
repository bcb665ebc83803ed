// The program table: the defaults from the environment, the project's own programs beside
// the executable, and entries set by the user winning over both.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/interp/CommandInterpreter.h"
#include "platform/interp/ProgramTable.h"
#include "support/TestSupport.h"

namespace {

using platform::LookUpProgram;
using platform::ProgramKind;

// An environment variable set for one test and put back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv or unsetenv runs, since either may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    // An empty old value is put back as empty; only a variable that was absent is removed again.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

class ProgramTable : public ::testing::Test {
 protected:
  // Overrides and the shipped program folder outlast a single test, so they are reset on both
  // sides of each one.
  void SetUp() override {
    platform::ClearProgramOverrides();
    platform::SetShippedProgramDir(dir.path());
  }
  void TearDown() override {
    platform::ClearProgramOverrides();
    platform::SetShippedProgramDir({});
  }
  // Writes a file into the scratch folder and gives it execute permission, without which a look-up
  // passes it over. Returns its full path for comparing with an entry's program.
  std::string Executable(const std::string& name) {
    dir.Write(name, "#!/bin/true\n");
    chmod((dir / name).c_str(), 0755);
    return dir / name;
  }

  testsupport::ScratchDir dir;
};

TEST_F(ProgramTable, ViewerIsThePagerElseLess) {
  const std::string viewer = Executable("myview");
  {
    ScopedVariable pager("PAGER", (viewer + " -R").c_str());
    const auto entry = LookUpProgram("POVILARN");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->program, viewer);
    EXPECT_EQ(entry->words, (std::vector<std::string>{viewer, "-R"}));
    EXPECT_EQ(entry->kind, ProgramKind::kHost);
  }
  const std::string less = Executable("less");
  ScopedVariable pager("PAGER", nullptr);
  // With PATH holding just the scratch folder, a less installed on the machine cannot be found
  // instead.
  ScopedVariable path("PATH", dir.path().c_str());
  const auto entry = LookUpProgram("povilarn");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->program, less);
  // The first word stays as the command spelled it, while program holds the full path found along
  // PATH.
  EXPECT_EQ(entry->words, std::vector<std::string>{"less"});
}

TEST_F(ProgramTable, WordProcessorIsVisualThenEditorThenVi) {
  const std::string visual = Executable("visual");
  const std::string editor = Executable("editor");
  const std::string vi = Executable("vi");
  ScopedVariable path("PATH", dir.path().c_str());
  struct Case {
    const char* visual;
    const char* editor;
    std::string expected;
  } cases[] = {
      {"visual", "editor", visual},
      {nullptr, "editor", editor},
      {"", "editor", editor},
      {nullptr, nullptr, vi},
  };
  // An empty VISUAL counts as unset, so the third case falls through to EDITOR. Both variables are
  // restored at the end of each pass.
  for (const Case& c : cases) {
    ScopedVariable v("VISUAL", c.visual);
    ScopedVariable e("EDITOR", c.editor);
    const auto entry = LookUpProgram("KALDUMER");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->program, c.expected);
  }
}

TEST_F(ProgramTable, ProjectProgramsSpeakDosAndMustBeThere) {
  // Nothing is in the folder yet. The look-ups below succeed once the file exists, so a miss must
  // not be remembered.
  EXPECT_FALSE(LookUpProgram("FORMAT"));
  const std::string format = Executable("dosformat");
  const std::string copy = Executable("doscopy");
  for (const char* name : {"FORMAT", "format", "FORMAT.COM"}) {
    const auto entry = LookUpProgram(name);
    ASSERT_TRUE(entry) << name;
    EXPECT_EQ(entry->program, format);
    EXPECT_EQ(entry->kind, ProgramKind::kSpeaksDos);
  }
  ASSERT_TRUE(LookUpProgram("DISKCOPY"));
  EXPECT_EQ(LookUpProgram("DISKCOPY")->program, copy);
  EXPECT_FALSE(LookUpProgram("BRISANOT"));
  EXPECT_FALSE(LookUpProgram("NOSUCH"));
}

TEST_F(ProgramTable, UserEntriesWinAndAreHostPrograms) {
  // The shipped program is present too, so the entry set below has to win over it. It is set as
  // "format" and found as "FORMAT": case does not matter.
  Executable("dosformat");
  const std::string mine = Executable("myformat");
  platform::SetProgram("format", mine + " --dry");
  auto entry = LookUpProgram("FORMAT");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->words, (std::vector<std::string>{mine, "--dry"}));
  EXPECT_EQ(entry->kind, ProgramKind::kHost);

  platform::SetProgram("TORMELIK", dir / "missing");
  EXPECT_FALSE(LookUpProgram("TORMELIK"));
  platform::SetProgram("LISTER", "'" + mine + "' 'a b'");
  entry = LookUpProgram("LISTER");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->words, (std::vector<std::string>{mine, "a b"}));
}

TEST_F(ProgramTable, FindsExecutablesAlongPathOnly) {
  const std::string tool = Executable("tool");
  dir.Write("plain", "not executable");
  // Two empty entries and a folder that does not exist come first; the search must pass over them
  // to reach the scratch folder.
  ScopedVariable path("PATH", ("::/nonexistent:" + dir.path()).c_str());
  EXPECT_EQ(platform::FindExecutable("tool"), tool);
  EXPECT_FALSE(platform::FindExecutable("plain"));
  EXPECT_EQ(platform::FindExecutable(tool), tool);
  // A folder usually has execute permission as well, so that bit alone must not make it a program.
  EXPECT_FALSE(platform::FindExecutable(dir.path()));
  EXPECT_FALSE(platform::FindExecutable(""));
}

TEST_F(ProgramTable, AnEmptyPathEntryDoesNotMeanTheCurrentFolder) {
  Executable("here");
  char* old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  {
    // A lone ":" is two empty entries, which Unix shells take as the current folder. The test
    // stands in the folder that holds "here", so a search doing the same would find it.
    ScopedVariable path("PATH", ":");
    EXPECT_FALSE(platform::FindExecutable("here"));
  }
  // The working folder belongs to the whole process, so it is put back before later tests run. The
  // path came from getcwd's own allocation and is freed here.
  ASSERT_EQ(chdir(old), 0);
  free(old);
}

}  // namespace
