// What a whole-file write pays for removing what killed writers left: WriteWholeFile of a
// 100-byte text into a folder holding 10, 1,000, 10,000 and 100,000 other files, against the
// same write done by hand without looking at the folder (a new file made, written, synced,
// renamed over). Usage: bench_whole_file [directory] [rounds]
// The folders are made in a scratch folder inside the directory (default: the current one)
// and removed at the end. Each round times 20 writes of each kind, the order turning.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GoalLine.h"
#include "platform/drives/WholeFile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWritesPerRound = 20;
const std::string kText(100, 'x');

void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

void Fill(const fs::path& folder, int files) {
  fs::create_directory(folder);
  for (int i = 0; i < files; ++i) {
    const int fd = open((folder / ("file" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) Fail("open");
    close(fd);
  }
}

// The write without the look at the folder.
void WriteByHand(const fs::path& folder) {
  const std::string made = (folder / ".state.new").string(), name = (folder / "state").string();
  const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, kText.data(), kText.size()) != static_cast<ssize_t>(kText.size()) || fsync(fd) != 0 ||
      close(fd) != 0 || rename(made.c_str(), name.c_str()) != 0)
    Fail("write by hand");
}

double SecondsPerWrite(const fs::path& folder, bool whole) {
  const auto start = Clock::now();
  for (int i = 0; i < kWritesPerRound; ++i) {
    if (!whole) WriteByHand(folder);
    else if (platform::drives::WriteWholeFile((folder / "state").string(), kText, 0600) != 0) Fail("WriteWholeFile");
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / kWritesPerRound;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::current_path();
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  std::string pattern = (base / "whole-file-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) Fail("mkdtemp");
  const fs::path scratch = pattern;
  std::printf("per write, medians of %d interleaved rounds of %d writes (range)\n", rounds, kWritesPerRound);
  for (const int files : {10, 1000, 10000, 100000}) {
    const fs::path folder = scratch / std::to_string(files);
    Fill(folder, files);
    std::vector<double> ours, anchor;
    for (int round = 0; round < rounds; ++round) {
      for (int turn = 0; turn < 2; ++turn) {
        const bool whole = (round + turn) % 2 == 0;
        (whole ? ours : anchor).push_back(SecondsPerWrite(folder, whole));
      }
    }
    const bench::Spread o = bench::SpreadOf(ours), a = bench::SpreadOf(anchor);
    std::printf("%6d other files: WriteWholeFile %s, by hand %s, ratio %.2f\n", files, bench::Shown(o, 1e3, "ms", 3).c_str(),
                bench::Shown(a, 1e3, "ms", 3).c_str(), o.median / a.median);
    fs::remove_all(folder);
  }
  fs::remove_all(scratch);
  return 0;
}
