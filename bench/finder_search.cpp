// The file finder's search of a drive of 100,000 files against `find DIR -iname PATTERN` over
// the same tree, in the same run. The tree: 1,000 directories in two levels (10 x 100), 100
// files each; half the names are valid 8.3 names, half need an alias; one file in ten ends
// in .TXT. Each finder round runs in a fresh process (fork), as TORMELIK does when the
// module starts it, so it builds its 8.3 tables and reads the attributes anew; `find` runs
// as a program. Nine rounds, turns alternating; the median and the best of the wall time
// and of the CPU time (user + system) of each process.
//
//   bench_finder_search [folder]   (default: a fresh folder under /tmp, removed afterwards; a
//                                  folder given is kept, and its tree used again next time)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Finder.h"
#include "platform/drives/DriveMap.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTop = 10, kInner = 100, kFiles = 100, kRounds = 9;

void MakeTree(const std::string& root) {
  for (int t = 0; t < kTop; ++t) {
    for (int i = 0; i < kInner; ++i) {
      const std::string dir = root + "/TOP" + std::to_string(t) + "/dir number " + std::to_string(i);
      std::filesystem::create_directories(dir);
      for (int f = 0; f < kFiles; ++f) {
        char name[64];
        const char* ext = f % 10 == 0 ? "txt" : "dat";
        if (f % 2) {
          std::snprintf(name, sizeof name, "F%05d.%s", f, ext);
        } else {
          std::snprintf(name, sizeof name, "long file name %d.%s", f, ext);
        }
        const int fd = open((dir + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) close(fd);
      }
    }
  }
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double lastCpu = 0;  // user + system seconds of the last child waited for

int WaitFor(pid_t pid) {
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  if (std::getenv("BENCH_SPLIT"))
    std::fprintf(stderr, "user %ld.%06ld sys %ld.%06ld\n", usage.ru_utime.tv_sec, usage.ru_utime.tv_usec,
                 usage.ru_stime.tv_sec, usage.ru_stime.tv_usec);
  lastCpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double RunFind(const std::string& root, std::size_t& found) {
  const std::string out = root + ".find-out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> args{"find", root, "-iname", "*.txt"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ);
  WaitFor(pid);
  const double seconds = Seconds(start);
  posix_spawn_file_actions_destroy(&actions);
  found = 0;
  if (std::FILE* f = std::fopen(out.c_str(), "r")) {
    for (int c; (c = std::fgetc(f)) != EOF;) found += c == '\n';
    std::fclose(f);
  }
  std::filesystem::remove(out);
  return seconds;
}

// The finder's search on its search screen (a null screen here), in a fresh process; the
// number of matches comes back as the exit status divided by 100.
double RunFinder(std::size_t& found) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const tormelik::SearchOutcome outcome = tormelik::SearchDrives("*.TXT", {2});
    _exit(static_cast<int>(outcome.matches.size() / 100));
  }
  const int status = WaitFor(pid);
  const double seconds = Seconds(start);
  found = static_cast<std::size_t>(status) * 100;
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : "/tmp/dosutil-bench-finder";
  const std::string made = root + "/.tree-made";
  if (argc <= 1 || !std::filesystem::exists(made)) {
    std::filesystem::remove_all(root);
    MakeTree(root);
    std::fclose(std::fopen(made.c_str(), "w"));
  }
  platform::drives::ConfigureDrives({{2, root, false, {}}});
  std::size_t byFind = 0, byFinder = 0;
  RunFind(root, byFind);  // warms the host's caches alike for both
  std::vector<double> find, finder, findCpu, finderCpu;
  auto runFind = [&] {
    find.push_back(RunFind(root, byFind));
    findCpu.push_back(lastCpu);
  };
  auto runFinder = [&] {
    finder.push_back(RunFinder(byFinder));
    finderCpu.push_back(lastCpu);
  };
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2) {
      runFind();
      runFinder();
    } else {
      runFinder();
      runFind();
    }
  }
  std::printf("files %d, matches: find %zu, finder %zu\n", kTop * kInner * kFiles, byFind, byFinder);
  std::printf("             wall median  wall best   cpu median   cpu best\n");
  std::printf("find -iname: %8.1f ms %8.1f ms %8.1f ms %8.1f ms\n", Median(find) * 1e3, Best(find) * 1e3,
              Median(findCpu) * 1e3, Best(findCpu) * 1e3);
  std::printf("finder:      %8.1f ms %8.1f ms %8.1f ms %8.1f ms\n", Median(finder) * 1e3, Best(finder) * 1e3,
              Median(finderCpu) * 1e3, Best(finderCpu) * 1e3);
  std::printf("ratio:       %8.2fx   %8.2fx   %8.2fx   %8.2fx\n", Median(finder) / Median(find), Best(finder) / Best(find),
              Median(finderCpu) / Median(findCpu), Best(finderCpu) / Best(findCpu));
  if (argc <= 1) std::filesystem::remove_all(root);
  return byFind == byFinder ? 0 : 1;
}
