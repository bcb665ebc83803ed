// CopyFile of a 1 GiB file with the copy command's 15,360-byte buffer, against cp in the
// same run, on the local disk; and, for reference, a plain read/write loop over the host
// file with the same buffer. Usage: bench_copyfile [directory] [MiB]
// The files are made in a scratch folder inside the directory (default: the current one)
// and removed at the end. Dirty pages are written back (sync) before each timed copy, so
// one copy's write-back does not land in the next one's time; the order turns each round.

#include <fcntl.h>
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

#include "dos/CopyFile.h"
#include "dos/ServiceErrorState.h"
#include "platform/drives/DriveMap.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kCopyBuffer = 15360;
constexpr int kRounds = 5;

void MakeSource(const fs::path& path, std::uint64_t bytes) {
  std::ofstream out(path, std::ios::binary);
  std::vector<char> block(1 << 20);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (std::uint64_t done = 0; done < bytes; done += block.size()) {
    for (char& c : block) {
      state ^= state << 13, state ^= state >> 7, state ^= state << 17;
      c = static_cast<char>(state);
    }
    out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), bytes - done)));
  }
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double TimeCopyFile() {
  std::string buffer(kCopyBuffer, '\0');
  const auto start = Clock::now();
  dos::CopyFile("C:\\SOURCE.BIN", "C:\\COPY.BIN", buffer);
  const double seconds = Seconds(start);
  if (dos::DosFailed() != 0) {
    std::fprintf(stderr, "CopyFile failed with %d\n", dos::GetDosError());
    std::exit(1);
  }
  return seconds;
}

double TimeCp(const fs::path& from, const fs::path& to) {
  const std::string source = from.string(), target = to.string();
  std::vector<char*> argv = {const_cast<char*>("cp"), const_cast<char*>(source.c_str()),
                             const_cast<char*>(target.c_str()), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0) {
    std::perror("cp");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = Seconds(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "cp failed\n");
    std::exit(1);
  }
  return seconds;
}

// The same copy as a plain host loop: read and write with the same buffer size.
double TimeReadWriteLoop(const fs::path& from, const fs::path& to) {
  std::vector<char> buffer(kCopyBuffer);
  const auto start = Clock::now();
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) {
    std::perror("open");
    std::exit(1);
  }
  for (;;) {
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got <= 0) break;
    if (write(out, buffer.data(), static_cast<std::size_t>(got)) != got) {
      std::perror("write");
      std::exit(1);
    }
  }
  close(in);
  close(out);
  return Seconds(start);
}

bool SameContent(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::vector<char> p(1 << 20), q(1 << 20);
  while (x && y) {
    x.read(p.data(), static_cast<std::streamsize>(p.size()));
    y.read(q.data(), static_cast<std::streamsize>(q.size()));
    if (x.gcount() != y.gcount() || !std::equal(p.begin(), p.begin() + x.gcount(), q.begin())) return false;
  }
  return !x && !y;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::current_path();
  const std::uint64_t mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
  std::string pattern = (base / "copyfile-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path dir = pattern;
  const fs::path source = dir / "SOURCE.BIN", copy = dir / "COPY.BIN", cpCopy = dir / "CP.BIN",
                 loopCopy = dir / "LOOP.BIN";
  const std::uint64_t bytes = mib << 20;
  MakeSource(source, bytes);
  platform::drives::ConfigureDrives({{2, dir.string(), false, ""}});

  std::vector<double> ours, theirs, loop;
  for (int round = 0; round < kRounds; ++round) {
    // The order turns with each round, so that no contender always follows the same one.
    for (int turn = 0; turn < 3; ++turn) {
      sync();
      switch ((round + turn) % 3) {
        case 0: ours.push_back(TimeCopyFile()); break;
        case 1: theirs.push_back(TimeCp(source, cpCopy)); break;
        default: loop.push_back(TimeReadWriteLoop(source, loopCopy)); break;
      }
    }
    if (round == 0 && (!SameContent(source, copy) || fs::file_size(copy) != bytes)) {
      std::fprintf(stderr, "the copy differs from its source\n");
      fs::remove_all(dir);
      return 1;
    }
    fs::remove(copy);
    fs::remove(cpCopy);
    fs::remove(loopCopy);
  }
  fs::remove_all(dir);

  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  std::sort(loop.begin(), loop.end());
  const double mb = static_cast<double>(bytes) / 1e6;
  const double oursRate = mb / ours[kRounds / 2], theirsRate = mb / theirs[kRounds / 2];
  std::printf("file            %llu MiB, %d rounds, medians\n", static_cast<unsigned long long>(mib), kRounds);
  std::printf("CopyFile        %.3f s  %.0f MB/s  (buffer %zu bytes)\n", ours[kRounds / 2], oursRate, kCopyBuffer);
  std::printf("cp              %.3f s  %.0f MB/s\n", theirs[kRounds / 2], theirsRate);
  const double loopRate = mb / loop[kRounds / 2];
  std::printf("read/write loop %.3f s  %.0f MB/s  (buffer %zu bytes)\n", loop[kRounds / 2], loopRate, kCopyBuffer);
  std::printf("ratio           %.2f of cp's throughput (goal 0.70), %.2f of the loop's\n", oursRate / theirsRate,
              oursRate / loopRate);
  return 0;
}
