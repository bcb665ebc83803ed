// The FAT driver against mtools in the same run. Usage: bench_fat_image [directory]
//  - 100 files of together about 1.3 MB copied onto a fresh 1.44M image: the driver (each
//    file read from the host and written with the copy command's 15,360-byte buffer)
//    against one `mcopy -i IMAGE FILES... ::` of the same files; five rounds each, the
//    order turning, medians; both images then checked with fsck.fat -n and compared file
//    by file.
//    The same copy through the module's CopyFile from C: onto A:, an image drive, beside:
//    once file by file, each request opening the drives' disks again, and once with the
//    drives kept open from one file to the next, as the copy of marked files runs it.
//  - Listing a full 224-entry root directory: Volume::List, median of 1,000 runs; the
//    kernel's FindFirst/FindNext over the image mapped as A:, median of 200; and
//    `mdir -i IMAGE ::` for scale.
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
#include <optional>
#include <string>
#include <vector>

#include "GoalLine.h"
#include "dos/CopyFile.h"
#include "dos/DriveServices.h"
#include "dos/ServiceErrorState.h"
#include "platform/drives/DriveMap.h"
#include "platform/kernel/DosKernel.h"
#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/fat/Format.h"
#include "platform/drives/fat/ImageDevice.h"
#include "platform/drives/fat/Volume.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace fat = platform::fat;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr int kFiles = 100;
constexpr std::size_t kCopyBuffer = 15360;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_fat_image: %s\n", what.c_str());
  std::exit(1);
}

int RunQuiet(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) Fail(std::string("cannot run ") + argv[0]);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::unique_ptr<fat::Volume> FreshImage(const fs::path& path) {
  const fat::Layout layout = *fat::DisketteLayout("1.44M");
  std::unique_ptr<fat::ImageDevice> device;
  if (fat::ImageFile::Create(path.string(), fat::ImageBytes(layout), device) ||
      fat::WriteFileSystem(*device, layout, 0x2024))
    Fail("cannot make " + path.string());
  std::unique_ptr<fat::Volume> volume;
  if (fat::Volume::Mount(std::move(device), volume)) Fail("cannot mount " + path.string());
  return volume;
}

double TimeDriverCopy(const fs::path& image, const std::vector<fs::path>& files) {
  const auto start = Clock::now();
  auto volume = FreshImage(image);
  std::vector<char> buffer(kCopyBuffer);
  for (const fs::path& file : files) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) Fail("cannot read " + file.string());
    fat::File out;
    if (volume->Create({file.filename().string()}, 0, fat::Stamp{}, out)) Fail("cannot create " + file.string());
    std::uint64_t at = 0;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0; at += got) {
      std::size_t written = 0;
      if (volume->Write(out, at, buffer.data(), got, written, fat::Stamp{}) || written != got) Fail("disk full");
    }
    std::fclose(in);
    volume->Close(out);
  }
  return Seconds(start);
}

// The module's own copy (CopyFile) from C: onto A:, a drive that holds the fresh image;
// kept: with the drives kept open between files, as the copy of marked files runs it.
double TimeModuleCopy(const fs::path& image, const std::vector<fs::path>& files, bool kept) {
  const auto start = Clock::now();
  FreshImage(image);
  platform::drives::ConfigureDrives({{2, files.front().parent_path().string(), false, {}}, {0, image.string(), false, {}}});
  std::string buffer(kCopyBuffer, '\0');
  {
    std::optional<dos::DrivesKeptOpen> drives;
    if (kept) drives.emplace();
    for (const fs::path& file : files) {
      const std::string name = file.filename().string();
      dos::CopyFile("C:\\" + name, "A:\\" + name, buffer);
      if (dos::DosFailed()) Fail("CopyFile failed with " + std::to_string(dos::GetDosError()) + " at " + name);
    }
  }
  platform::drives::ConfigureDrives({});
  return Seconds(start);
}

double TimeMcopy(const fs::path& image, const std::vector<fs::path>& files) {
  const auto start = Clock::now();
  FreshImage(image);  // the same fresh image as the driver starts from
  std::vector<std::string> args = {"mcopy", "-i", image.string()};
  for (const fs::path& file : files) args.push_back(file.string());
  args.push_back("::");
  if (RunQuiet(args) != 0) Fail("mcopy failed");
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("MTOOLS_SKIP_CHECK", "1", 1);
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::current_path();
  std::string pattern = (base / "fat-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) Fail("mkdtemp");
  const fs::path dir = pattern;
  fs::create_directory(dir / "src");
  std::vector<fs::path> files;
  std::uint64_t total = 0;
  std::uint32_t state = 12345;
  for (int i = 0; i < kFiles; ++i) {
    const std::size_t size = 1000 + static_cast<std::size_t>(i) * 240;  // 1,000 to 24,760 bytes
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(state = state * 1103515245 + 12345, state >> 16);
    files.push_back(dir / "src" / ("FILE" + std::to_string(i) + ".DAT"));
    std::ofstream(files.back(), std::ios::binary) << data;
    total += size;
  }
  std::vector<double> ours, module, kept, theirs;
  for (int round = 0; round < kRounds; ++round) {
    for (int turn = 0; turn < 4; ++turn) {
      switch ((round + turn) % 4) {
        case 0: ours.push_back(TimeDriverCopy(dir / "driver.img", files)); break;
        case 1: module.push_back(TimeModuleCopy(dir / "module.img", files, false)); break;
        case 2: kept.push_back(TimeModuleCopy(dir / "kept.img", files, true)); break;
        default: theirs.push_back(TimeMcopy(dir / "mcopy.img", files)); break;
      }
    }
  }
  for (const char* image : {"driver.img", "module.img", "kept.img", "mcopy.img"})
    if (RunQuiet({"fsck.fat", "-n", (dir / image).string()}) != 0) Fail(std::string("fsck.fat finds faults in ") + image);
  for (const std::string image : {"mcopy.img", "module.img", "kept.img"}) {
    std::unique_ptr<fat::ImageDevice> device;
    std::unique_ptr<fat::Volume> volume;
    fat::ImageFile::Open((dir / image).string(), true, device);
    if (fat::Volume::Mount(std::move(device), volume)) Fail("cannot mount " + image);
    for (const fs::path& file : files) {
      fat::File in;
      if (volume->Open({file.filename().string()}, false, in)) Fail(image + " lacks " + file.string());
      std::string content(in.Size(), '\0');
      std::size_t got = 0;
      volume->Read(in, 0, content.data(), content.size(), got);
      std::ifstream source(file, std::ios::binary);
      const std::string expected((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
      if (content != expected) Fail(image + " differs at " + file.string());
      volume->Close(in);
    }
  }
  std::printf("copy of %d files, %llu bytes, onto a fresh 1.44M image (median of %d):\n", kFiles,
              static_cast<unsigned long long>(total), kRounds);
  std::printf("  driver %.2f ms, mcopy %.2f ms, ratio %.2f\n", Median(ours) * 1e3, Median(theirs) * 1e3,
              Median(ours) / Median(theirs));
  std::printf("  the module's CopyFile onto A: %.2f ms, ratio to mcopy %.2f\n", Median(module) * 1e3,
              Median(module) / Median(theirs));
  std::printf("  the same with the drives kept open between files %.2f ms, ratio to mcopy %.2f\n", Median(kept) * 1e3,
              Median(kept) / Median(theirs));
  const bench::Spread viaModule = bench::SpreadOf(module), byMcopy = bench::SpreadOf(theirs);
  bench::PrintGoal("100 files, 1.29 MB onto a fresh 1.44M image through CopyFile vs mcopy",
                   bench::Shown(viaModule, 1e3, "ms", 1), bench::Shown(byMcopy, 1e3, "ms", 1),
                   viaModule.median / byMcopy.median, "<= 1.0", viaModule.median <= byMcopy.median);

  // A full root directory of 224 entries.
  {
    auto volume = FreshImage(dir / "root.img");
    for (int i = 0; i < 224; ++i) {
      fat::File file;
      if (volume->Create({"ENTRY" + std::to_string(i) + ".TXT"}, 0, fat::Stamp{}, file)) Fail("root full too soon");
      volume->Close(file);
    }
    std::vector<double> lists;
    std::vector<fat::DirEntry> entries;
    for (int run = 0; run < 1000; ++run) {
      const auto start = Clock::now();
      volume->List({}, entries);
      lists.push_back(Seconds(start));
    }
    if (entries.size() != 224) Fail("the root does not hold 224 entries");
    // The same listing as the module reads it: FindFirst and FindNext over the drive.
    platform::drives::ConfigureDrives({{0, (dir / "root.img").string(), false, {}}});
    std::vector<double> finds;
    std::size_t found = 0;
    for (int run = 0; run < 200; ++run) {
      const auto start = Clock::now();
      platform::kernel::FindData data;
      found = 0;
      for (int e = platform::kernel::FindFirst("A:\\*.*", 0x16, data); e == 0; e = platform::kernel::FindNext(data))
        ++found;
      finds.push_back(Seconds(start));
    }
    platform::drives::ConfigureDrives({});
    if (found != 224) Fail("the search found " + std::to_string(found) + " entries");
    std::vector<double> mdirs;
    for (int run = 0; run < 5; ++run) {
      const auto start = Clock::now();
      RunQuiet({"mdir", "-i", (dir / "root.img").string(), "::"});
      mdirs.push_back(Seconds(start));
    }
    std::printf("listing a full 224-entry root: driver %.1f us (median of 1000), FindFirst/FindNext on A: %.1f us "
                "(median of 200), mdir %.2f ms (median of 5)\n",
                Median(lists) * 1e6, Median(finds) * 1e6, Median(mdirs) * 1e3);
  }
  fs::remove_all(dir);
  return 0;
}
