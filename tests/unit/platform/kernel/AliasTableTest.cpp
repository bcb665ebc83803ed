// The short names one directory of long, Unicode, colliding and hidden host names gets,
// recorded from the module as it named them: a change to how the 8.3 view is built or kept
// must leave every one of them as it is. The same table is checked three ways: a search
// lists it, a walk lists it, and each short name opens its own host file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/DosKernel.h"
#include "support/ScratchDrives.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;

struct Row {
  const char* host;
  const char* alias;  // in code page 437
};

// Host names and the short names they get, the plain 8.3 names among them.
const Row kTable[] = {
    {"README.TXT", "README.TXT"},
    {"ReadMe.Txt", "README~1.TXT"},  // case twins of a name in capitals, in byte order
    {"readme.txt", "README~2.TXT"},
    {"notes", "NOTES"},
    {"a long file name.txt", "ALONGF~1.TXT"},
    {"a long file name.doc", "ALONGF~1.DOC"},
    {"a long file nest.txt", "ALONGF~2.TXT"},  // tails in byte order of the host names
    {"ALONGF~3.TXT", "ALONGF~3.TXT"},          // a real file with an alias-like name keeps it
    {"a long file number.txt", "ALONGF~4.TXT"},
    {"archive.tar.gz", "ARCHIV~1.GZ"},
    {"x.y.z", "XY~1.Z"},
    {"trailing.", "TRAILI~1"},
    {"my file", "MYFILE~1"},
    {"a+b=c;d,e[f].txt", "A_B_C_~1.TXT"},
    {".bashrc", "BASHRC~1"},
    {".hidden.txt", "HIDDEN~1.TXT"},
    {".config.d", "CONFIG~1.D"},
    {"..double", "DOUBLE~1"},
    {"caf\xC3\xA9.txt", "CAF\x90.TXT"},                          // é -> É
    {"\xC3\xBC" "ber.doc", "\x9A" "BER.DOC"},                     // ü -> Ü
    {"naive.txt", "NAIVE.TXT"},
    {"na\xC3\xAFve.txt", "NAIVE~1.TXT"},                          // ï -> I, and NAIVE.TXT is taken
    {"na\xC3\xAFve \xE2\x80\x93 \xE2\x80\x9Cquoted\xE2\x80\x9D 8.txt", "NAIVE_~1.TXT"},
    {"fa\xC3\xA7" "ade.doc", "FA\x80" "ADE.DOC"},                 // ç -> Ç
    {"\xC3\xB1" "and\xC3\xBA.txt", "\xA5" "ANDU.TXT"},             // ñ -> Ñ, ú -> U
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "___~1.TXT"},   // no code page 437 form
    {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__~1.TXT"},
    {"bad\xFFname", "BAD_NA~1"},                                 // not UTF-8
    {"report number 1.txt", "REPORT~1.TXT"},
    {"report number 10.txt", "REPORT~2.TXT"},
    {"report number 2.txt", "REPORT~3.TXT"},
    {"report number 3.txt", "REPORT~4.TXT"},
    {"report number 4.txt", "REPORT~5.TXT"},
    {"report number 5.txt", "REPORT~6.TXT"},
    {"report number 6.txt", "REPORT~7.TXT"},
    {"report number 7.txt", "REPORT~8.TXT"},
    {"report number 8.txt", "REPORT~9.TXT"},
    {"report number 9.txt", "REPOR~10.TXT"},
    {"Program Files", "PROGRA~1"},
    {"program data", "PROGRA~2"},
};

// Directories among the rows above.
bool IsDirectory(const std::string& host) { return host == "Program Files" || host == "program data" || host == "..double"; }

class AliasTableTest : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    testsupport::KernelDrives::SetUp();
    for (const Row& row : kTable) {
      const std::string path = "c/DIR/" + std::string(row.host);
      if (IsDirectory(row.host))
        scratch.MakeDir(path);
      else
        scratch.Write(path, row.host);  // each file holds its own host name
    }
  }
  static std::map<std::string, std::string> Expected() {
    std::map<std::string, std::string> expected;
    for (const Row& row : kTable) expected[row.alias] = row.host;
    return expected;
  }
};

TEST_F(AliasTableTest, ASearchShowsEveryNameAsItWasNamed) {
  std::map<std::string, std::string> shown;  // short name -> size, to find the host name
  kernel::FindData found;
  int error = kernel::FindFirst("C:\\DIR\\*.*", kernel::kAttrHidden | kernel::kAttrSystem | kernel::kAttrDirectory, found);
  std::vector<std::string> names;
  for (; error == 0; error = kernel::FindNext(found))
    if (found.name != "." && found.name != "..") names.push_back(found.name);
  EXPECT_EQ(error, 18);
  std::vector<std::string> expected;
  for (const Row& row : kTable) expected.push_back(row.alias);
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST_F(AliasTableTest, AWalkShowsTheSameNames) {
  std::vector<std::string> subdirectories;
  std::vector<kernel::FindData> files;
  ASSERT_EQ(kernel::WalkDirectory("C:\\DIR", "*.*", subdirectories, files), kernel::kOk);
  std::vector<std::string> names = subdirectories;
  for (const auto& file : files) names.push_back(file.name);
  std::vector<std::string> expected;
  for (const Row& row : kTable) expected.push_back(row.alias);
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  std::sort(subdirectories.begin(), subdirectories.end());
  EXPECT_EQ(subdirectories, (std::vector<std::string>{"DOUBLE~1", "PROGRA~1", "PROGRA~2"}));
}

TEST_F(AliasTableTest, EachShortNameOpensItsOwnHostFile) {
  for (const auto& [alias, host] : Expected()) {
    if (IsDirectory(host)) {
      kernel::FindData found;
      EXPECT_EQ(kernel::FindFirst("C:\\DIR\\" + alias + "\\*.*", kernel::kAttrDirectory, found), 0) << host;
      continue;
    }
    int handle = -1;
    ASSERT_EQ(kernel::Open("C:\\DIR\\" + alias, kernel::kOpenRead, handle), kernel::kOk) << host;
    std::string content(host.size() + 1, '\0');
    std::size_t read = 0;
    ASSERT_EQ(kernel::Read(handle, content.data(), content.size(), read), kernel::kOk);
    content.resize(read);
    EXPECT_EQ(content, host) << alias;
    kernel::Close(handle);
  }
}

// Names made later outside take the next free tails, never a retired one; a name typed
// through DOS is made as typed and shown as itself, so it opens, is made again and is
// deleted by that name; the names above keep theirs.
TEST_F(AliasTableTest, LaterNamesTakeTheNextTailsAndTheTableStays) {
  kernel::FindData found;
  ASSERT_EQ(kernel::FindFirst("C:\\DIR\\*.*", 0, found), 0);
  scratch.Write("c/DIR/report number 11.txt", "later");
  fs::remove(scratch / "c/DIR/report number 5.txt");
  int handle = -1;
  ASSERT_EQ(kernel::Create("C:\\DIR\\REPORT~6.TXT", 0, handle), kernel::kOk);  // the alias just retired, typed
  kernel::Close(handle);
  EXPECT_TRUE(fs::exists(scratch / "c/DIR/REPORT~6.TXT"));
  ASSERT_EQ(kernel::Create("C:\\DIR\\REPORT~6.TXT", 0, handle), kernel::kOk);  // made again
  std::size_t written = 0;
  ASSERT_EQ(kernel::Write(handle, "typed", 5, written), kernel::kOk);
  kernel::Close(handle);
  EXPECT_EQ(scratch.Read("c/DIR/REPORT~6.TXT"), "typed");
  std::uint8_t attributes = 0;
  EXPECT_EQ(kernel::GetAttributes("C:\\DIR\\REPORT~6.TXT", attributes), kernel::kOk);
  std::vector<std::string> expected;
  for (const Row& row : kTable) expected.push_back(row.alias);  // REPORT~6.TXT: the typed file
  expected.push_back("REPOR~11.TXT");  // report number 11.txt
  std::vector<std::string> names;
  int error = kernel::FindFirst("C:\\DIR\\*.*", kernel::kAttrHidden | kernel::kAttrSystem | kernel::kAttrDirectory, found);
  for (; error == 0; error = kernel::FindNext(found))
    if (found.name != "." && found.name != "..") names.push_back(found.name);
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(kernel::Delete("C:\\DIR\\REPORT~6.TXT"), kernel::kOk);
  EXPECT_FALSE(fs::exists(scratch / "c/DIR/REPORT~6.TXT"));
}

}  // namespace
