// The tree scanner BRISANOT against `find DIR -type d > /dev/null` over the same tree of
// directories, in the same run: wall time (best of the rounds, the order turning each
// round) and peak resident memory of each, for a small and a large tree, so that memory
// growth with the number of directories shows.
//
//   bench_tree_scan [directory] [rounds]     (default: a scratch folder under /tmp, 5)
//
// Trees: 20 x 20 x 5 (2,420 directories) and 20 x 20 x 50 (20,420 directories) below the
// drive's root; the scanner writes its list into the drive's home directory.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Run {
  double seconds = 0;
  long maxRssKb = 0;
  int status = -1;
};

Run Time(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool quiet) {
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    if (quiet && !freopen("/dev/null", "w", stdout)) _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.maxRssKb = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return run;
}

std::size_t MakeTree(const fs::path& root, int top, int middle, int leaves) {
  std::size_t made = 0;
  for (int a = 0; a < top; ++a)
    for (int b = 0; b < middle; ++b)
      for (int c = 0; c < leaves; ++c) {
        char name[64];
        std::snprintf(name, sizeof name, "D%02d/S%02d/L%02d", a, b, c);
        fs::create_directories(root / name);
        ++made;
      }
  return made + static_cast<std::size_t>(top * middle + top);
}

std::string FindProgram() {
  for (const char* dir : {"/usr/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/find";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "find";
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const fs::path scratch = base / ("dosutil-tree-scan-" + std::to_string(getpid()));
  const std::string brisanot = (fs::path(DOSUTIL_BINARY).parent_path() / "brisanot").string();
  const std::string find = FindProgram();

  std::printf("| directories | find | BRISANOT | BRISANOT / find | find peak memory | BRISANOT peak memory |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const int leaves : {5, 50}) {
    fs::remove_all(scratch);
    const fs::path drive = scratch / "C";
    fs::create_directories(drive / "HOME");
    const std::size_t count = MakeTree(drive, 20, 20, leaves) + 1;  // HOME too
    const std::vector<std::string> env = {"DOSUTIL_DRIVES=C=" + drive.string(), "DOSUTIL_CWD=C:\\HOME",
                                          "DOSUTIL_CURDIRS="};
    Run bestFind, bestScan;
    bestFind.seconds = bestScan.seconds = 1e9;
    Time({find, drive.string(), "-type", "d"}, {}, true);  // warm the caches
    for (int round = 0; round < rounds; ++round) {
      const bool findFirst = round % 2 == 0;
      for (int turn = 0; turn < 2; ++turn) {
        const bool runFind = (turn == 0) == findFirst;
        const Run run = runFind ? Time({find, drive.string(), "-type", "d"}, {}, true)
                                : Time({brisanot, "C:\\CDIRTREE.001"}, env, true);
        if (run.status != 0) {
          std::fprintf(stderr, "%s exited with %d\n", runFind ? "find" : "brisanot", run.status);
          return 1;
        }
        Run& best = runFind ? bestFind : bestScan;
        best.seconds = std::min(best.seconds, run.seconds);
        best.maxRssKb = std::max(best.maxRssKb, run.maxRssKb);
      }
    }
    // The list must hold every directory below the root, one a line.
    std::ifstream list(drive / "HOME" / "CDIRTREE.001", std::ios::binary);
    std::size_t lines = 0;
    for (std::string line; std::getline(list, line);) ++lines;
    if (lines != count) {
      std::fprintf(stderr, "the list holds %zu lines for %zu directories\n", lines, count);
      return 1;
    }
    std::printf("| %zu | %.3f s | %.3f s | %.2f | %ld kB | %ld kB |\n", count, bestFind.seconds, bestScan.seconds,
                bestScan.seconds / bestFind.seconds, bestFind.maxRssKb, bestScan.maxRssKb);
  }
  fs::remove_all(scratch);
  return 0;
}
