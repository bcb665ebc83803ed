// Hard-disk images against mtools in the same run. Usage: bench_hard_disk [directory]
//  - 100 files, 20 MB, copied from C: (a host directory) onto D:, a 500 MB FAT16 partition
//    of a disk image, by the module's CopyFile, against one `mcopy -i disk.img@@OFFSET
//    FILES... ::`; the partition made afresh by mkfs.fat --offset before each copy (not
//    timed); five rounds, the order turning; medians and ranges; the partition then checked
//    by fsck.fat -n and read back by mcopy.
//  - BRISANOT over 2,000 directories on such a partition (C: mapped with partition=1)
//    against `mdir -/ -i disk.img@@OFFSET ::` (mtools' recursive listing), each its own
//    process; five rounds, turning; medians and ranges.
//  - Mounting a 2 GB partition with 32 KiB clusters holding the same 2,000 directories:
//    the partition table read, the FAT read and checked, every directory walked for the
//    owners of its clusters; median and range of 21 mounts.
// Files are made in a scratch folder inside the directory (default: the current one) and
// removed at the end.

#include <fcntl.h>
#include <spawn.h>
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

#include "dos/CopyFile.h"
#include "dos/ServiceErrorState.h"
#include "platform/drives/DriveMap.h"
#include "platform/drives/image/ImageMedium.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace drives = platform::drives;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5, kMounts = 21, kFiles = 100;
constexpr std::size_t kFileBytes = 200000;
constexpr std::size_t kCopyBuffer = 15360;
constexpr std::uint64_t kStart = 2048;                                  // sectors
constexpr std::uint64_t kSmallSectors = 1024000, kLargeSectors = 4192256;  // 500 MiB, 2,047 MiB

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Figures {
  double median, low, high;
};
Figures Summary(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_hard_disk: %s\n", what.c_str());
  std::exit(1);
}

// Runs a program with its output to /dev/null (or into a file); its exit status.
int Run(std::vector<std::string> args, const std::vector<std::string>& env = {}, const std::string& out = "/dev/null") {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> settings = env;
  for (char** e = environ; *e; ++e) settings.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& setting : settings) envp.push_back(setting.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
    Fail(std::string("cannot run ") + argv[0]);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string AtOffset(const fs::path& disk) { return disk.string() + "@@" + std::to_string(kStart * 512); }

// A sparse disk of one FAT16 partition (type 06h) from sector 2048.
void MakeDisk(const fs::path& disk, std::uint64_t sectors) {
  { std::ofstream(disk, std::ios::binary); }
  fs::resize_file(disk, (kStart + sectors) * 512);
  const fs::path script = disk.string() + ".sfdisk";
  std::ofstream(script) << "label: dos\nunit: sectors\nstart=2048, size=" << sectors << ", type=6\n";
  if (Run({"/bin/sh", "-c", "sfdisk -q '" + disk.string() + "' < '" + script.string() + "'"}) != 0) Fail("sfdisk failed");
}

void Mkfs(const fs::path& disk, std::uint64_t sectors, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {"mkfs.fat", "-F", "16", "--offset", std::to_string(kStart), "-h", std::to_string(kStart)};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(disk.string());
  args.push_back(std::to_string(sectors / 2));
  if (Run(args) != 0) Fail("mkfs.fat failed");
}

// 20 top directories of 99 each: 2,000, and HOME for BRISANOT's list.
void MakeDirectories(const fs::path& disk) {
  std::vector<std::string> args = {"mmd", "-i", AtOffset(disk), "::HOME"};
  for (int a = 0; a < 20; ++a) {
    char top[16];
    std::snprintf(top, sizeof top, "::D%02d", a);
    args.push_back(top);
    for (int b = 0; b < 99; ++b) args.push_back(std::string(top) + "/S" + std::to_string(b));
  }
  if (Run(args) != 0) Fail("mmd failed");
}

double TimeModuleCopy(const fs::path& disk, const std::vector<fs::path>& files) {
  Mkfs(disk, kSmallSectors);
  const auto start = Clock::now();
  drives::DriveMapping partition(3, disk.string(), false, {});
  partition.partition = 1;
  drives::ConfigureDrives({{2, files.front().parent_path().string(), false, {}}, partition});
  std::string buffer(kCopyBuffer, '\0');
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    dos::CopyFile("C:\\" + name, "D:\\" + name, buffer);
    if (dos::DosFailed()) Fail("CopyFile failed with " + std::to_string(dos::GetDosError()) + " at " + name);
  }
  drives::ConfigureDrives({});
  return Seconds(start);
}

double TimeMcopy(const fs::path& disk, const std::vector<fs::path>& files) {
  Mkfs(disk, kSmallSectors);
  const auto start = Clock::now();
  std::vector<std::string> args = {"mcopy", "-i", AtOffset(disk)};
  for (const fs::path& file : files) args.push_back(file.string());
  args.push_back("::");
  if (Run(args) != 0) Fail("mcopy failed");
  return Seconds(start);
}

double TimeRun(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  const auto start = Clock::now();
  if (Run(args, env) != 0) Fail(args[0] + " failed");
  return Seconds(start);
}

// fsck.fat -n on the partition's bytes, copied out extent by extent.
void CheckPartition(const fs::path& disk, std::uint64_t sectors, const fs::path& scratch) {
  const fs::path part = scratch / "part.img";
  if (Run({"/bin/sh", "-c",
           "dd if='" + disk.string() + "' of='" + part.string() + "' bs=1M skip=1 count=" +
               std::to_string(sectors / 2048) + " conv=sparse status=none"}) != 0 ||
      Run({"fsck.fat", "-n", part.string()}) != 0)
    Fail("fsck.fat finds faults in the partition of " + disk.string());
  fs::remove(part);
}

void Print(const char* what, const Figures& f, const char* unit, double scale) {
  std::printf("  %s %.1f %s (%.1f-%.1f)\n", what, f.median * scale, unit, f.low * scale, f.high * scale);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("MTOOLS_SKIP_CHECK", "1", 1);
  setenv("MTOOLSRC", "/dev/null", 1);
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::current_path();
  std::string pattern = (base / "hard-disk-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) Fail("mkdtemp");
  const fs::path dir = pattern;
  fs::create_directory(dir / "src");
  std::vector<fs::path> files;
  std::uint32_t state = 4242;
  for (int i = 0; i < kFiles; ++i) {
    std::string data(kFileBytes, '\0');
    for (char& c : data) c = static_cast<char>(state = state * 1103515245 + 12345, state >> 16);
    files.push_back(dir / "src" / ("FILE" + std::to_string(i) + ".DAT"));
    std::ofstream(files.back(), std::ios::binary) << data;
  }

  // The copy.
  MakeDisk(dir / "module.img", kSmallSectors);
  MakeDisk(dir / "mcopy.img", kSmallSectors);
  std::vector<double> module, mcopy;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      module.push_back(TimeModuleCopy(dir / "module.img", files));
      mcopy.push_back(TimeMcopy(dir / "mcopy.img", files));
    } else {
      mcopy.push_back(TimeMcopy(dir / "mcopy.img", files));
      module.push_back(TimeModuleCopy(dir / "module.img", files));
    }
  }
  CheckPartition(dir / "module.img", kSmallSectors, dir);
  for (const fs::path& file : {files.front(), files.back()}) {
    const fs::path back = dir / "back.dat";
    if (Run({"mcopy", "-n", "-i", AtOffset(dir / "module.img"), "::" + file.filename().string(), back.string()}) != 0 ||
        fs::file_size(back) != kFileBytes)
      Fail("the copy of " + file.filename().string() + " does not read back");
    std::ifstream a(file, std::ios::binary), b(back, std::ios::binary);
    if (!std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b)))
      Fail("the copy of " + file.filename().string() + " differs");
  }
  const Figures ours = Summary(module), theirs = Summary(mcopy);
  std::printf("copy of %d files, %zu bytes, onto a fresh 500 MB FAT16 partition (median of %d, range):\n", kFiles,
              kFiles * kFileBytes, kRounds);
  Print("CopyFile C: -> D:", ours, "ms", 1e3);
  Print("mcopy -i disk.img@@1048576", theirs, "ms", 1e3);
  std::printf("  ratio of the medians %.2f\n", ours.median / theirs.median);

  // The tree scanner.
  const fs::path tree = dir / "tree.img";
  MakeDisk(tree, kSmallSectors);
  Mkfs(tree, kSmallSectors);
  MakeDirectories(tree);
  const std::string brisanot = (fs::path(DOSUTIL_BINARY).parent_path() / "brisanot").string();
  const std::vector<std::string> env = {"DOSUTIL_DRIVES=C=" + tree.string() + ",partition=1", "DOSUTIL_CWD=C:\\HOME",
                                        "DOSUTIL_CURDIRS="};
  const std::vector<std::string> mdir = {"mdir", "-/", "-i", AtOffset(tree), "::"};
  std::vector<double> scans, listings;
  TimeRun(mdir);  // the image into the page cache
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      scans.push_back(TimeRun({brisanot, "C:\\CDIRTREE.001"}, env));
      listings.push_back(TimeRun(mdir));
    } else {
      listings.push_back(TimeRun(mdir));
      scans.push_back(TimeRun({brisanot, "C:\\CDIRTREE.001"}, env));
    }
  }
  const fs::path list = dir / "CDIRTREE.001";
  if (Run({"mcopy", "-n", "-i", AtOffset(tree), "::HOME/CDIRTREE.001", list.string()}) != 0) Fail("no tree list");
  std::ifstream listed(list, std::ios::binary);
  std::size_t lines = 0;
  for (std::string line; std::getline(listed, line);) ++lines;
  if (lines != 2001) Fail("the tree list holds " + std::to_string(lines) + " lines for 2,001 directories");
  CheckPartition(tree, kSmallSectors, dir);
  const Figures scan = Summary(scans), listing = Summary(listings);
  std::printf("2,001 directories on a 500 MB FAT16 partition (median of %d, range):\n", kRounds);
  Print("BRISANOT C:\\CDIRTREE.001", scan, "ms", 1e3);
  Print("mdir -/ -i disk.img@@1048576 ::", listing, "ms", 1e3);
  std::printf("  ratio of the medians %.2f\n", scan.median / listing.median);

  // Mounting 2 GB.
  const fs::path large = dir / "large.img";
  MakeDisk(large, kLargeSectors);
  Mkfs(large, kLargeSectors, {"-s", "64"});
  MakeDirectories(large);
  std::vector<double> mounts;
  std::uint32_t clusters = 0;
  for (int run = 0; run < kMounts; ++run) {
    drives::ImageMedium medium(large.string(), false, 1);
    std::shared_ptr<platform::fat::Volume> volume;
    const auto start = Clock::now();
    if (medium.Mount(volume)) Fail("cannot mount the 2 GB partition: " + medium.Problem());
    mounts.push_back(Seconds(start));
    clusters = volume->TotalClusters();
  }
  const Figures mount = Summary(mounts);
  std::printf("mounting a 2,047 MiB partition, %u clusters of 32 KiB, 2,001 directories (median of %d, range):\n",
              clusters, kMounts);
  Print("ImageMedium::Mount", mount, "ms", 1e3);
  fs::remove_all(dir);
  return 0;
}
