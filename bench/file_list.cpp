// The file list:
//   - ReadDirectory of a directory of 500 files (in-process, the first read and the best of
//     50 later ones), beside find listing the same directory with each file's size and date
//     in the same run (best of 50);
//   - on an 80 x 25 pseudo-terminal, File Maintenance on C:\LIST: the bytes the terminal
//     receives for one cursor move within the page, for one scroll by an entry (Down on the
//     last row: every row of the page changes), and for Space (a mark and the totals).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ModulePty.h"
#include "files/FileList.h"
#include "platform/drives/DriveMap.h"

// Measures the file list in two ways: the time of ReadDirectory called in this process, and the
// number of bytes the module writes to a pseudo-terminal after given keys. main fills the scratch
// drive first, since both parts use the same LIST directory. ReadDirectoryFigures maps C: for this
// process only and clears the mapping before the module is started with its own drive option. The
// terminal part is a fixed key script in which each step depends on the screen and cursor position
// left by the one before.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 500;
constexpr int kRuns = 50;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

void MakeFiles(const fs::path& dir) {
  fs::create_directories(dir);
  // Odd numbers get short names such as F0001.TXT and even ones long names such as "long file name
  // 0002.text". File i holds i bytes, so the sizes run from 1 to 500.
  for (int i = 1; i <= kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, i % 2 ? "F%04d.TXT" : "long file name %04d.text", i);
    std::ofstream(dir / name) << std::string(static_cast<std::size_t>(i), 'x');
  }
}

double FindMs(const fs::path& dir) {
  const std::string path = dir.string();
  // The doubled backslash passes \n to find as two characters, which its -printf turns into a line
  // end.
  std::vector<const char*> argv = {"find", path.c_str(), "-maxdepth", "1", "-type", "f", "-printf", "%f %s %t\\n", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char**>(argv.data()), environ);
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return Ms(start);
}

void ReadDirectoryFigures(const benchpty::ScratchDrive& drive) {
  const fs::path list = fs::path(drive.Home()).parent_path() / "LIST";
  platform::drives::ConfigureDrives({{2, fs::path(drive.Home()).parent_path().string(), false, ""}});
  files::FileList fileList;
  int status = 0;
  auto start = Clock::now();
  files::ReadDirectory("C:\\LIST\\*.*", files::kListAttributeMask, fileList, status);
  const double first = Ms(start);
  double best = 1e9, bestFind = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    // Emptied outside the timed span, so each later read starts from a reset list and the reset
    // costs nothing in the figure.
    fileList.Reset();
    start = Clock::now();
    files::ReadDirectory("C:\\LIST\\*.*", files::kListAttributeMask, fileList, status);
    best = std::min(best, Ms(start));
    bestFind = std::min(bestFind, FindMs(list));
  }
  std::printf("ReadDirectory of %d entries: first %.2f ms, later best of %d %.2f ms (status %d, %d listed); "
              "find with sizes and dates %.2f ms; later / find %.2f\n",
              kFiles, first, kRuns, best, status, fileList.FileCount, bestFind, best / bestFind);
  platform::drives::ConfigureDrives({});
}

// Searches everything gathered in out, so text from an earlier screen would match at once; clear
// out before waiting for text that may already be in it.
bool ReadUntil(benchpty::ModuleOnPty& module, const std::string& text, std::string& out) {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (out.find(text) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    module.ReadFor(5, out);
  }
  return true;
}

// Output counts as finished after 300 ms of silence. Bytes still unread from an earlier step would
// be counted here, so the caller must drain them first.
std::size_t BytesFor(benchpty::ModuleOnPty& module, const std::string& keys) {
  std::string out;
  module.Send(keys);
  module.ReadFor(300, out);
  return out.size();
}

}  // namespace

int main() {
  benchpty::ScratchDrive drive;
  const fs::path c = fs::path(drive.Home()).parent_path();
  MakeFiles(c / "LIST");
  std::ofstream(drive.Home() + "/CDIRTREE.001", std::ios::binary) << "C:\\LIST\r\n";
  // The last hex escape ends only because L is not a hex digit; a directory name starting with A
  // to F would be swallowed into it.
  std::ofstream(drive.Home() + "/CDIRTREE.002", std::ios::binary) << "ROOT\xC4\xBF\r\n     \xC3\xC4LIST\r\n";
  ReadDirectoryFigures(drive);

  benchpty::ModuleOnPty module(drive);
  std::string out;
  if (!module.ReadUntilMainMenu(out)) {
    std::fprintf(stderr, "the main menu never arrived\n");
    return 1;
  }
  module.Send("\x1b[B\r");  // File Maintenance
  if (!ReadUntil(module, "Choose Drive for", out)) return 1;
  module.Send("\x1b[B\x1b[B\r");  // C:
  if (!ReadUntil(module, "Your Choice", out)) return 1;
  // From here out holds only what opening the list sends, which is the size printed below.
  out.clear();
  module.Send("\x1b[B\r");  // C:\LIST
  if (!ReadUntil(module, "Bytes Un-Marked", out)) return 1;
  module.ReadFor(300, out);
  std::printf("file list of %d files shown: %zu bytes\n", kFiles, out.size());
  std::printf("cursor move within the page (Down): %zu bytes\n", BytesFor(module, "\x1b[B"));
  std::printf("cursor move within the page (Up): %zu bytes\n", BytesFor(module, "\x1b[A"));
  // Down and Up have put the cursor back on the first row, so nine moves reach the tenth, the last
  // of the page. A different page height needs a different count.
  for (int i = 0; i < 9; ++i) BytesFor(module, "\x1b[B");
  std::printf("scroll by one entry (Down on the last row): %zu bytes\n", BytesFor(module, "\x1b[B"));
  // The cursor is still on the last row after the scroll, so moving down after the mark scrolls
  // again.
  std::printf("Space (mark, totals, cursor down and a scroll): %zu bytes\n", BytesFor(module, " "));
  std::string idle;
  // Returns after one silent second; any bytes counted were sent without a key press.
  module.ReadFor(1000, idle);
  std::printf("1 s idle afterwards: %zu bytes\n", idle.size());
  return 0;
}
