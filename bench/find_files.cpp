// FindFirst/FindNext over a host directory of 500 and of 100,000 entries, against a plain
// readdir-and-stat loop over the same directory. Half the names are valid 8.3 names, half
// need an alias, so the 8.3 table does its full work.
//
//   bench_find_files [folder]   (default: a fresh folder under /tmp, removed afterwards)

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/DosKernel.h"
#include "platform/drives/DriveMap.h"

namespace {

using Clock = std::chrono::steady_clock;

void MakeEntries(const std::string& dir, int count) {
  std::filesystem::create_directories(dir);
  for (int i = 0; i < count; ++i) {
    char name[64];
    if (i % 2) {
      std::snprintf(name, sizeof name, "F%07d.DAT", i);
    } else {
      std::snprintf(name, sizeof name, "long file name %d.text", i);
    }
    const int fd = open((dir + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) {
      if (write(fd, "x", 1) != 1) std::perror("write");
      close(fd);
    }
  }
}

// The plain C loop: every entry read and stat'ed once.
long ReaddirStat(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  long total = 0;
  struct dirent* entry;
  while ((entry = readdir(d)) != nullptr) {
    struct stat info;
    if (fstatat(dirfd(d), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) total += info.st_size;
  }
  closedir(d);
  return total;
}

long FindAll() {
  platform::kernel::FindData found;
  long total = 0;
  for (int e = platform::kernel::FindFirst("C:\\*.*", 0x16, found); e == 0; e = platform::kernel::FindNext(found))
    total += found.size;
  return total;
}

template <typename F>
double BestSeconds(int rounds, F f) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    volatile long sink = f();
    (void)sink;
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = argc > 1 ? argv[1] : "/tmp/dosutil-bench-find";
  std::printf("%-9s %12s %12s %12s %8s %8s\n", "entries", "readdir+stat", "first find", "later finds", "ratio",
              "ns/entry");
  for (int count : {500, 100000}) {
    const std::string dir = base + "/" + std::to_string(count);
    std::filesystem::remove_all(dir);
    MakeEntries(dir, count);
    const int rounds = count > 1000 ? 5 : 50;
    ReaddirStat(dir);  // warm the host's caches alike for both
    const double plain = BestSeconds(rounds, [&] { return ReaddirStat(dir); });
    double first = 0;
    {
      platform::drives::ConfigureDrives({{2, dir, false, {}}});
      const auto start = Clock::now();
      FindAll();  // builds the 8.3 table
      first = std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double later = BestSeconds(rounds, FindAll);  // reads again and merges
    std::printf("%-9d %10.2fms %10.2fms %10.2fms %7.2fx %8.0f\n", count, plain * 1e3, first * 1e3, later * 1e3,
                later / plain, later * 1e9 / count);
    platform::drives::ConfigureDrives({});
    if (argc <= 1) std::filesystem::remove_all(dir);
  }
  return 0;
}
