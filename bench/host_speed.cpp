// The walks and DISKCOPY against the host's own tools, in the same run, rounds interleaved,
// medians with ranges, one goal line each (GoalLine.h):
//   - BRISANOT against `find DIR -type d` over 20,421 and 202,021 directories, and how each
//     grows from the one to the other;
//   - the finder's search for *.TXT (TORMELIK's, in a process of its own) against
//     `find DIR -iname '*.txt'` over 100,000 and 1,000,000 files, and the finder's peak
//     resident memory at 1,000,000;
//   - the first FindFirst/FindNext over a directory of 100,000 entries, in a fresh process,
//     against a readdir + fstatat loop over it in a fresh process;
//   - DISKCOPY of a 1.44M image onto another image against `cp` followed by `sync -f`.
// Everything is made under a scratch folder of $TMPDIR (or /tmp) and removed afterwards.
//
//   bench_host_speed [rounds] [what...]   (rounds: 5; what: tree finder find diskcopy, all by default)

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Finder.h"
#include "GoalLine.h"
#include "platform/drives/DriveMap.h"
#include "platform/kernel/DosKernel.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Ends the run with status 1, so code after a failed check can rely on the checked condition.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "bench_host_speed: %s\n", why.c_str());
  std::exit(1);
}

// What one child process cost and how it ended. status keeps -1 until the child has been waited
// for, then holds its exit code: 127 when the program could not be started, 128 when a signal
// ended it. maxRssKb is in kilobytes, as Linux reports ru_maxrss.
struct Run {
  double seconds = 0;
  long maxRssKb = 0;
  int status = -1;
  std::string output;  // what it wrote, when asked for
};

// Runs a program; its output goes to /dev/null unless captured; input: what it reads.
Run Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}, bool capture = false,
          const std::string& input = {}) {
  int out[2] = {-1, -1};
  if (capture && pipe(out) != 0) Fail("pipe");
  std::string inputPath;
  // The input goes through a temporary file, written before the clock starts, so the parent never
  // has to feed a pipe while it drains another. The file is unlinked once the child has been
  // waited for.
  if (!input.empty()) {
    char name[] = "/tmp/bench-input-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0 || write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) Fail("input file");
    close(fd);
    inputPath = name;
  }
  std::fflush(stdout);
  // Started before fork, so the figure covers the fork, the exec, the program's loading and its
  // whole run up to the wait.
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // putenv keeps the pointer instead of copying the text. That suffices here: env outlives the
    // step to execvp, and the change touches only the child's environment, where it replaces a
    // variable of the same name.
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    const int in = open(inputPath.empty() ? "/dev/null" : inputPath.c_str(), O_RDONLY);
    dup2(in, 0);
    if (capture) {
      dup2(out[1], 1);
      close(out[0]);
    } else {
      dup2(open("/dev/null", O_WRONLY), 1);
    }
    dup2(open("/dev/null", O_WRONLY), 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only if execvp failed. _exit leaves out the exit handlers and stdio buffers
    // inherited from the parent, which are the parent's to run and flush.
    _exit(127);
  }
  Run run;
  if (capture) {
    // The parent's own copy of the write end must go first: while it is open, read would wait
    // forever instead of reporting the end of the output.
    close(out[1]);
    char buffer[4096];
    // Drained to the end before the wait. Waiting first would hang on a child that writes more
    // than the pipe holds, since it could not exit until someone read.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, so its peak memory is not mixed with that of
  // children run earlier.
  wait4(pid, &status, 0, &usage);
  run.seconds = Seconds(start);
  run.maxRssKb = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  if (!inputPath.empty()) unlink(inputPath.c_str());
  return run;
}

// The path of the running executable, used to start the --...-child modes. It does not depend on
// argv[0] or the current directory.
std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }

// Makes one level only, so callers must go from the top down. A directory that exists already is
// accepted.
void MakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Fail("mkdir " + path + ": " + std::strerror(errno));
}

void MakeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) Fail("create " + path + ": " + std::strerror(errno));
  close(fd);
}

std::string Bin(const char* name) { return (fs::path(DOSUTIL_BINARY).parent_path() / name).string(); }

// Two runs a round, the order turning each round.
template <typename A, typename B>
void Interleave(int rounds, A first, B second) {
  // Even rounds run first before second, odd rounds the reverse, so a drift in the host's speed or
  // the after-effects of one side do not fall on the same side in every round.
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      first();
      second();
    } else {
      second();
      first();
    }
  }
}

// Puts a comma before each group of three digits counted from the right: in 20421 the digit at
// index 2 has 3 digits left, which gives 20,421.
std::string Count(std::size_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The tree scanner over top x middle x leaves directories below the drive's root.
void TreeScan(const fs::path& scratch, int rounds) {
  double growth[2][2] = {};  // [find, ours][20k, 200k] medians
  int size = 0;
  for (const int middle : {20, 100}) {
    // The sizes follow from the shape. With 20 x 20 x 50 there are 20 + 400 + 20,000 directories
    // and HOME, 20,421 in all; with 20 x 100 x 100 there are 20 + 2,000 + 200,000 and HOME,
    // 202,021.
    const int leaves = middle == 20 ? 50 : 100;
    const fs::path drive = scratch / "tree" / "C";
    fs::remove_all(scratch / "tree");
    fs::create_directories(drive / "HOME");
    // Starts at 1 for HOME, made just above. The drive's root is not counted, and the line check
    // after the rounds depends on that.
    std::size_t count = 1;
    char name[64];
    for (int a = 0; a < 20; ++a) {
      std::snprintf(name, sizeof name, "/D%02d", a);
      MakeDir(drive.string() + name);
      ++count;
      for (int b = 0; b < middle; ++b) {
        std::snprintf(name, sizeof name, "/D%02d/S%03d", a, b);
        MakeDir(drive.string() + name);
        ++count;
        for (int c = 0; c < leaves; ++c) {
          std::snprintf(name, sizeof name, "/D%02d/S%03d/L%03d", a, b, c);
          MakeDir(drive.string() + name);
          ++count;
        }
      }
    }
    // HOME and the XDG folders point into the scratch folder, so anything looked up through them
    // is not the user's own.
    const std::vector<std::string> env = {"DOSUTIL_DRIVES=C=" + drive.string(), "DOSUTIL_CWD=C:\\HOME", "DOSUTIL_CURDIRS=",
                                          "HOME=" + (scratch / "home").string(),
                                          "XDG_CONFIG_HOME=" + (scratch / "home/.config").string(),
                                          "XDG_DATA_HOME=" + (scratch / "home/.local/share").string()};
    std::vector<double> find, ours;
    Spawn({"find", drive.string(), "-type", "d"});  // the caches warm alike for both
    Interleave(
        rounds, [&] { find.push_back(Spawn({"find", drive.string(), "-type", "d"}).seconds); },
        [&] {
          const Run run = Spawn({Bin("brisanot"), "C:\\CDIRTREE.001"}, env);
          if (run.status != 0) Fail("brisanot exited with " + std::to_string(run.status));
          ours.push_back(run.seconds);
        });
    // The list is read from HOME, the directory DOSUTIL_CWD names, although the argument names the
    // root. Only the list left by the last round is checked; its line count must equal the
    // directories made, so a scan that skips some cannot pass as fast.
    std::ifstream list(drive / "HOME" / "CDIRTREE.001", std::ios::binary);
    std::size_t lines = 0;
    for (std::string line; std::getline(list, line);) ++lines;
    if (lines != count) Fail("the tree list holds " + std::to_string(lines) + " lines for " + std::to_string(count));
    const bench::Spread f = bench::SpreadOf(find), o = bench::SpreadOf(ours);
    growth[0][size] = f.median;
    growth[1][size] = o.median;
    ++size;
    // The goal is given twice, as text and as a test; a change to one needs the same change to the
    // other.
    bench::PrintGoal("BRISANOT vs find -type d, " + Count(count) + " directories", bench::Shown(o, 1, "s", 3),
                     bench::Shown(f, 1, "s", 3), o.median / f.median, "<= 1.0", o.median <= f.median);
  }
  fs::remove_all(scratch / "tree");
  // Each side's large median over its own small one. If find goes from 0.05 s to 0.50 s (10x) and
  // the scanner from 0.06 s to 0.54 s (9x), the ratio is 0.9 and the goal is met, even though the
  // scanner is slower at both sizes.
  const double ourGrowth = growth[1][1] / growth[1][0], findGrowth = growth[0][1] / growth[0][0];
  char ours[32], anchor[32];
  std::snprintf(ours, sizeof ours, "%.1fx", ourGrowth);
  std::snprintf(anchor, sizeof anchor, "%.1fx", findGrowth);
  bench::PrintGoal("BRISANOT growth from 20k to 200k directories vs find's", ours, anchor, ourGrowth / findGrowth,
                   "<= 1.0", ourGrowth <= findGrowth);
}

// A child of this program: the finder's search of drive C: for *.TXT; prints the matches.
int FinderChild(const std::string& root) {
  platform::drives::ConfigureDrives({{2, root, false, {}}});
  const tormelik::SearchOutcome outcome = tormelik::SearchDrives("*.TXT", {2});
  // The count alone goes to standard output, because the parent takes the first line as the number
  // of matches.
  std::printf("%zu\n", outcome.matches.size());
  return 0;
}

// Builds 10 x inner x 100 files, 100,000 and then 1,000,000, and times both searches over them.
// The tree is made anew for each size, and peakKb starts again with it.
void Finder(const fs::path& scratch, int rounds) {
  for (const int inner : {100, 1000}) {
    const fs::path root = scratch / "finder";
    fs::remove_all(root);
    MakeDir(root.string());
    for (int t = 0; t < 10; ++t) {
      const std::string top = root.string() + "/TOP" + std::to_string(t);
      MakeDir(top);
      for (int i = 0; i < inner; ++i) {
        const std::string dir = top + "/dir number " + std::to_string(i);
        MakeDir(dir);
        char name[64];
        for (int f = 0; f < 100; ++f) {
          // One file in ten is .txt, at f = 0, 10, ... 90. Those are even numbers, so all matches
          // carry the long form of name; the expected counts are 10,000 and 100,000.
          const char* ext = f % 10 == 0 ? "txt" : "dat";
          if (f % 2)
            std::snprintf(name, sizeof name, "/F%05d.%s", f, ext);
          else
            std::snprintf(name, sizeof name, "/long file name %d.%s", f, ext);
          MakeFile(dir + name);
        }
      }
    }
    const std::size_t files = 10u * inner * 100u;
    const std::vector<std::string> env = {"HOME=" + (scratch / "home").string()};
    std::vector<double> find, ours;
    long peakKb = 0;
    std::string byFind, byFinder;
    Spawn({"find", root.string(), "-iname", "*.txt"});
    Interleave(
        rounds,
        [&] {
          // Captured because the matches are counted by their newlines; this works as no name in
          // the tree contains one.
          const Run run = Spawn({"find", root.string(), "-iname", "*.txt"}, {}, true);
          find.push_back(run.seconds);
          byFind = std::to_string(std::count(run.output.begin(), run.output.end(), '\n'));
        },
        [&] {
          // A new process each round, so no state in memory carries over from the round before,
          // and the peak measured is the search's own, not that of this program with its collected
          // output.
          const Run run = Spawn({Self(), "--finder-child", root.string()}, env, true);
          if (run.status != 0) Fail("the finder exited with " + std::to_string(run.status));
          ours.push_back(run.seconds);
          peakKb = std::max(peakKb, run.maxRssKb);
          byFinder = run.output.substr(0, run.output.find('\n'));
        });
    // Compares the counts of the last round. Unequal counts mean the two did different work, and
    // the times would say nothing.
    if (byFind != byFinder) Fail("find found " + byFind + " files, the finder " + byFinder);
    const bench::Spread f = bench::SpreadOf(find), o = bench::SpreadOf(ours);
    bench::PrintGoal("TORMELIK *.TXT vs find -iname, " + Count(files) + " files", bench::Shown(o, 1, "s", 3),
                     bench::Shown(f, 1, "s", 3), o.median / f.median, "<= 1.2", o.median <= 1.2 * f.median);
    if (inner == 1000) {
      // peakKb is in KiB: 9,216 is shown as 9.0 MiB, gives the ratio 0.75 of the 12 MiB goal, and
      // passes the limit of 12,288.
      char peak[32];
      std::snprintf(peak, sizeof peak, "%.1f MiB", static_cast<double>(peakKb) / 1024);
      bench::PrintGoal("TORMELIK peak resident memory, 1,000,000 files", peak, "-", static_cast<double>(peakKb) / 1024 / 12,
                       "<= 12 MiB", peakKb <= 12 * 1024);
    }
  }
  fs::remove_all(scratch / "finder");
}

// Children of this program: the first search of a directory, and the host's own loop;
// each prints its seconds and the entries it saw.
int FindChild(const std::string& dir) {
  platform::drives::ConfigureDrives({{2, dir, false, {}}});
  // The clock runs inside the child and starts after the drive is set up, so neither process start
  // nor configuration is in the figure.
  const auto start = Clock::now();
  platform::kernel::FindData data;
  std::size_t found = 0;
  // Any nonzero result ends the loop, an error as much as the end of the directory. The count
  // printed lets the parent tell the two apart.
  for (int e = platform::kernel::FindFirst("C:\\*.*", 0x16, data); e == 0; e = platform::kernel::FindNext(data)) ++found;
  std::printf("%.6f %zu\n", Seconds(start), found);
  return 0;
}

int ReaddirChild(const std::string& dir) {
  const auto start = Clock::now();
  DIR* d = opendir(dir.c_str());
  std::size_t seen = 0;
  while (const dirent* entry = readdir(d)) {
    struct stat info;
    // Does not follow links, and counts the entries "." and ".." that readdir delivers too.
    if (fstatat(dirfd(d), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) ++seen;
  }
  closedir(d);
  std::printf("%.6f %zu\n", Seconds(start), seen);
  return 0;
}

void FirstFind(const fs::path& scratch, int rounds) {
  const fs::path dir = scratch / "find";
  fs::remove_all(dir);
  MakeDir(dir.string());
  constexpr int kEntries = 100'000;
  char name[64];
  for (int i = 0; i < kEntries; ++i) {
    if (i % 2)
      std::snprintf(name, sizeof name, "/F%06d.DAT", i);
    else
      std::snprintf(name, sizeof name, "/a long file name %d.txt", i);
    MakeFile(dir.string() + name);
  }
  std::vector<double> find, ours;
  // Runs one child mode and keeps the seconds the child printed, not Spawn's own figure, which
  // would add the process start. A wrong entry count ends the benchmark.
  auto timed = [&](const char* mode, std::vector<double>& into, std::size_t expected) {
    const Run run = Spawn({Self(), mode, dir.string()}, {"HOME=" + (scratch / "home").string()}, true);
    double seconds = 0;
    std::size_t seen = 0;
    if (run.status != 0 || std::sscanf(run.output.c_str(), "%lf %zu", &seconds, &seen) != 2) Fail(std::string(mode) + " failed");
    if (seen != expected) Fail(std::string(mode) + " saw " + std::to_string(seen) + " entries");
    into.push_back(seconds);
  };
  // A warm-up that brings the directory into the host's caches. Its figure lands at the front of
  // find and is erased after the rounds, so both sides end with one figure per round.
  timed("--readdir-child", find, kEntries + 2);
  // The host's loop must see two entries more, "." and "..". The search runs at the root of the
  // mapped drive and is expected to return just the files made.
  Interleave(
      rounds, [&] { timed("--readdir-child", find, kEntries + 2); }, [&] { timed("--find-child", ours, kEntries); });
  find.erase(find.begin());
  const bench::Spread f = bench::SpreadOf(find), o = bench::SpreadOf(ours);
  bench::PrintGoal("first FindFirst/FindNext over 100,000 entries vs readdir + fstatat", bench::Shown(o, 1e3, "ms", 0),
                   bench::Shown(f, 1e3, "ms", 0), o.median / f.median, "<= 1.5", o.median <= 1.5 * f.median);
  fs::remove_all(dir);
}

void DiskCopy(const fs::path& scratch, int rounds) {
  const fs::path dir = scratch / "diskcopy";
  fs::create_directories(dir / "files");
  const std::string source = (dir / "a.img").string(), blank = (dir / "blank.img").string(),
                    target = (dir / "b.img").string(), copy = (dir / "c.img").string();
  const std::vector<std::string> mtools = {"MTOOLS_SKIP_CHECK=1"};
  // With -C mformat creates the image file itself. The second, empty image is the state the target
  // is put back to before each copy.
  if (Spawn({"mformat", "-C", "-f", "1440", "-i", source, "::"}, mtools).status != 0) Fail("mformat");
  if (Spawn({"mformat", "-C", "-f", "1440", "-i", blank, "::"}, mtools).status != 0) Fail("mformat");
  std::vector<std::string> mcopy = {"mcopy", "-i", source};
  std::uint32_t state = 99;
  for (int i = 0; i < 60; ++i) {
    const std::string file = (dir / "files" / ("FILE" + std::to_string(i) + ".DAT")).string();
    // Sizes run from 1,000 to 18,700 bytes, 591,000 in all, which fits on the 1.44M image. The
    // fixed seed makes the contents the same in every run.
    std::string data(static_cast<std::size_t>(1000 + i * 300), '\0');
    // The comma first steps the generator, wrapping at 32 bits, and then yields the byte from bits
    // 16 to 23 of the new state.
    for (char& c : data) c = static_cast<char>(state = state * 1103515245 + 12345, state >> 16);
    std::ofstream(file, std::ios::binary) << data;
    mcopy.push_back(file);
  }
  mcopy.push_back("::");
  if (Spawn(mcopy, mtools).status != 0) Fail("mcopy");
  const std::vector<std::string> env = {"DOSUTIL_DRIVES=A=" + source + ";B=" + target, "HOME=" + (scratch / "home").string(),
                                        "XDG_DATA_HOME=" + (scratch / "home/.local/share").string()};
  std::vector<double> cp, ours;
  Interleave(
      rounds,
      [&] {
        // Removed so that cp creates the file in each round. The sync then writes out what is
        // still pending, which sync -f would otherwise have to write within the timed part, as it
        // covers the whole file system.
        fs::remove(copy);
        sync();
        const Run a = Spawn({"cp", source, copy});
        const Run b = Spawn({"sync", "-f", copy});
        cp.push_back(a.seconds + b.seconds);
      },
      [&] {
        // Without this the second round would copy onto an image that already equals the source.
        // The copy and the sync are outside the timing.
        fs::copy_file(blank, target, fs::copy_options::overwrite_existing);
        sync();
        // Standard input holds two empty lines and then an N, so the program runs with no one at
        // the keyboard.
        const Run run = Spawn({Bin("doscopy"), "A:", "B:"}, env, false, "\n\nN\n");
        if (run.status != 0) Fail("doscopy exited with " + std::to_string(run.status));
        ours.push_back(run.seconds);
      });
  std::ifstream a(source, std::ios::binary), b(target, std::ios::binary);
  const std::string sa((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
  const std::string sb((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
  // The empty check matters: two files that could not be read would both give empty strings and
  // count as equal. The target compared is the one from the last round.
  if (sa.empty() || sa != sb) Fail("the DISKCOPY image differs from its source");
  const bench::Spread c = bench::SpreadOf(cp), o = bench::SpreadOf(ours);
  bench::PrintGoal("DISKCOPY 1.44M image to image vs cp + sync -f", bench::Shown(o, 1e3, "ms", 1), bench::Shown(c, 1e3, "ms", 1),
                   o.median / c.median, "<= 1.2", o.median <= 1.2 * c.median);
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  // The child modes come before all else, so a child makes no scratch folder and its mode word is
  // not taken for the number of rounds.
  if (argc == 3 && std::string(argv[1]) == "--finder-child") return FinderChild(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--find-child") return FindChild(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--readdir-child") return ReaddirChild(argv[2]);
  // At least one round, since the medians need a figure. Text that atoi cannot read gives 0 and so
  // becomes 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // The names start at the third element of argv: "3 tree find" gives the set {find, tree}. With
  // no arguments both ends of the range are equal and the set is empty, which selects everything.
  std::set<std::string> what(argv + std::min(argc, 2), argv + argc);
  const bool all = what.empty();
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dosutil-host-speed-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real path only after this call.
  if (!mkdtemp(pattern.data())) Fail("mkdtemp");
  const fs::path scratch = pattern;
  fs::create_directories(scratch / "home");
  // The parts run in this order whatever the order of the arguments. Each removes its own files at
  // its end, so a large tree does not take up room during the next part.
  if (all || what.count("tree")) TreeScan(scratch, rounds);
  if (all || what.count("finder")) Finder(scratch, rounds);
  if (all || what.count("find")) FirstFind(scratch, rounds);
  if (all || what.count("diskcopy")) DiskCopy(scratch, rounds);
  fs::remove_all(scratch);
  return 0;
}
