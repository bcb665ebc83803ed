// File maintenance against cp in the same run, on the local disk (a scratch folder in the
// current directory, removed at the end):
//   - ScrambleFile (Fix) of a 256 MiB file in place, against cp of the same file; the
//     scrambled bytes are checked against the block rule computed here in memory (blocks
//     of BlockLength bytes, each XORed with the key from its first byte);
//   - the copy run of 500 small marked files (4 KiB each) from C:\SRC to another drive,
//     headless, the options answered with C, against cp -p of the same 500 files.
// sync before each timed step; five rounds, the order turning each round; medians.
// Usage: bench_file_commands [directory] [MiB]

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GoalLine.h"
#include "files/CopyMarkedFiles.h"
#include "files/FILECRPT.h"
#include "platform/drives/DriveMap.h"
#include "platform/kernel/DosKernel.h"
#include "platform/pc/KeyboardBuffer.h"
#include "ui/ColorScheme.h"
#include "ui/Configuration.h"

// Times two in-process file operations against cp child processes and prints throughput ratios.
// main builds a scratch folder and maps its subfolders c and d as drives C: and D: before it calls
// Scramble and CopyRun, because both hand DOS paths to the code under test while reaching the same
// files through host paths. Bytes makes repeatable content, Run times a child process, and Median
// reduces the samples. The content checks lie outside the timed spans, and their results are
// printed, not turned into an exit code.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Must stay odd: Scramble compares the file with a single scramble after all rounds, and an even
// count would have undone it.
constexpr int kRounds = 5;
constexpr int kSmallFiles = 500;
constexpr std::size_t kSmallSize = 4096;
const std::string kPassword = "bench password";

// Xorshift generator: the same seed gives the same bytes. The seed must not be 0, because a zero
// state stays zero and would fill the string with zero bytes.
std::string Bytes(std::size_t n, std::uint64_t state) {
  std::string out(n, '\0');
  for (char& c : out) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    c = static_cast<char>(state);
  }
  return out;
}

void Write(const fs::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

// A file that cannot be opened reads as an empty string, so a missing copy compares unequal to its
// 4,096-byte source.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Wall time from spawn to exit, so the cost of starting the process counts against cp. argv points
// into words, which is taken by value and lives until the child has been reaped.
double Run(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
  return Seconds(start);
}

// Sorts its own copy, so the caller's samples keep their order. Needs at least one value; five
// samples give index 2.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The block rule, the plain way.
std::string ReferenceScramble(std::string data) {
  const std::string key = filecrpt::KeyForPassword(kPassword);
  const auto block = static_cast<std::size_t>(filecrpt::BlockLength(static_cast<std::int64_t>(data.size()),
                                                                      static_cast<std::int64_t>(key.size())));
  // The key index restarts with each block. With a block of 10 and a key of 4 bytes, offsets 8 and
  // 9 use key bytes 0 and 1, and offset 10 uses byte 0 again, where a key running on through the
  // file would give byte 2.
  for (std::size_t start = 0; start < data.size(); start += block)
    for (std::size_t i = 0; i < block && start + i < data.size(); ++i) data[start + i] ^= key[i % key.size()];
  return data;
}

void Scramble(const fs::path& dir, std::size_t mib) {
  const std::string original = Bytes(mib << 20, 0x9E3779B97F4A7C15ull);
  Write(dir / "c/BIG.BIN", original);
  std::vector<double> fix, cp;
  for (int round = 0; round < kRounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      sync();
      // True for turn 0 in even rounds and turn 1 in odd ones, so ScrambleFile goes first in
      // rounds 0, 2 and 4 and cp in rounds 1 and 3.
      if ((turn == 0) == (round % 2 == 0)) {
        const auto start = Clock::now();
        filecrpt::ScrambleFile("C:\\BIG.BIN", kPassword);
        fix.push_back(Seconds(start));
      } else {
        cp.push_back(Run({"cp", (dir / "c/BIG.BIN").string(), (dir / "c/CP.BIN").string()}));
      }
    }
  }
  // Five scrambles: the file is scrambled once; once more brings it back.
  const bool rule = Read(dir / "c/BIG.BIN") == ReferenceScramble(original);
  filecrpt::ScrambleFile("C:\\BIG.BIN", kPassword);
  const bool restored = Read(dir / "c/BIG.BIN") == original;
  const double mb = static_cast<double>(mib << 20) / 1e6;
  // Both ratios in this program compare throughput, so cp's time is the numerator: 0.5 s against
  // cp's 0.4 s prints 0.80, and higher is better for the code under test.
  std::printf("ScrambleFile %zu MiB: %.3f s, %.0f MB/s; cp %.3f s, %.0f MB/s; ScrambleFile / cp %.2f; "
              "bytes as the block rule gives: %s; restored: %s\n",
              mib, Median(fix), mb / Median(fix), Median(cp), mb / Median(cp), Median(cp) / Median(fix),
              rule ? "yes" : "NO", restored ? "yes" : "NO");
  fs::remove(dir / "c/BIG.BIN");
  fs::remove(dir / "c/CP.BIN");
}

void CopyRun(const fs::path& dir) {
  // Entries are counted from 1 and slot 0 stays empty, hence 501 slots for 500 files. Raising
  // kSmallFiles means raising this size too.
  std::vector<std::string> names(501), marks(501);
  fs::create_directories(dir / "c/SRC");
  for (int i = 1; i <= kSmallFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.DAT", i);
    names[static_cast<std::size_t>(i)] = name;
    marks[static_cast<std::size_t>(i)] = "*";
    Write(dir / "c/SRC" / name, Bytes(kSmallSize, static_cast<std::uint64_t>(i) * 7919u + 1));
  }
  const std::int64_t markedBytes = static_cast<std::int64_t>(kSmallFiles * kSmallSize);
  const int count = kSmallFiles;
  std::vector<double> run, cp;
  int same = 0;  // copies identical to their sources, after the last run
  for (int round = 0; round < kRounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      // Both targets are emptied before each turn, so each contender creates new files instead of
      // overwriting old ones. This comes before sync to keep the deletions out of the timed copy.
      fs::remove_all(dir / "d");
      fs::remove_all(dir / "cp");
      fs::create_directories(dir / "d");
      fs::create_directories(dir / "cp");
      sync();
      if ((turn == 0) == (round % 2 == 0)) {
        std::string listDir = "C:\\SRC", target = "D:\\";
        // The answer has to be queued before the call, as nobody is at the keyboard; clearing
        // first drops any key left from the previous round.
        platform::keyboard::Clear();
        platform::keyboard::Push({'c', 0});
        const auto start = Clock::now();
        files::CopyToTarget(marks, names, count, listDir, target, markedBytes, count);
        run.push_back(Seconds(start));
        // Reset for each run, so the figure printed at the end belongs to the last one and cannot
        // exceed 500.
        same = 0;
        for (int i = 1; i <= kSmallFiles; ++i)
          same += Read(dir / "d" / names[static_cast<std::size_t>(i)]) ==
                  Read(dir / "c/SRC" / names[static_cast<std::size_t>(i)]);
      } else {
        std::vector<std::string> words = {"cp", "-p"};
        for (int i = 1; i <= kSmallFiles; ++i) words.push_back((dir / "c/SRC" / names[static_cast<std::size_t>(i)]).string());
        words.push_back((dir / "cp").string());
        cp.push_back(Run(words));
      }
    }
  }
  const double mb = static_cast<double>(kSmallFiles * kSmallSize) / 1e6;
  std::printf("copy run of %d files of %zu bytes: %.3f s, %.1f MB/s; cp -p %.3f s, %.1f MB/s; run / cp %.2f; "
              "copies identical: %d of %d\n",
              kSmallFiles, kSmallSize, Median(run), mb / Median(run), Median(cp), mb / Median(cp),
              Median(cp) / Median(run), same, kSmallFiles);
  const bench::Spread ours = bench::SpreadOf(run), anchor = bench::SpreadOf(cp);
  // The goal is tested on medians: at 0.5 s for the run, cp's median must be at least 0.4 s.
  bench::PrintGoal("copy run of 500 x 4 KiB vs cp -p (throughput)", bench::Shown(ours, 1, "s", 3),
                   bench::Shown(anchor, 1, "s", 3), anchor.median / ours.median, ">= 0.8",
                   anchor.median >= 0.8 * ours.median);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::current_path();
  const std::size_t mib = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 256;
  char pattern[] = "dosutil-bench-XXXXXX";
  const fs::path dir = base / mkdtemp(pattern);
  fs::create_directories(dir / "c/HOME");
  fs::create_directories(dir / "d");
  // Drive numbers count from A: as 0, so 2 is C: and 3 is D:.
  platform::drives::ConfigureDrives({{2, (dir / "c").string(), false, ""}, {3, (dir / "d").string(), false, ""}});
  ui::HomePath = "C:\\HOME";
  ui::HomeDrive = "C:";
  ui::HomeDir = "HOME";
  Scramble(dir, mib);
  CopyRun(dir);
  fs::remove_all(dir);
  return 0;
}
