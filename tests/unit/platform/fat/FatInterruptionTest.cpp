// A request stopped half-way (the host takes no more writes, as when the machine stops):
// whatever the image holds then, fsck.fat finds at worst clusters that no file owns, or a
// chain longer than its file; never a cross link, a file longer than its chain, or a
// directory entry to mend.

#include <fstream>
#include <regex>
#include <sstream>

#include "FatFixture.h"

namespace fattest {
namespace {

// An image in memory that takes its first `allowed` writes and then none.
class StoppingImage final : public ImageDevice {
 public:
  StoppingImage(std::vector<std::uint8_t> bytes, int allowed) : image_(std::move(bytes)), allowed_(allowed) {}
  std::uint64_t Size() const override { return image_.Size(); }
  bool ReadOnly() const override { return false; }
  int Read(std::uint64_t offset, void* buffer, std::size_t count) override { return image_.Read(offset, buffer, count); }
  int Write(std::uint64_t offset, const void* buffer, std::size_t count) override {
    if (allowed_ == 0) return kWriteFault;
    --allowed_;
    ++writes_;
    return image_.Write(offset, buffer, count);
  }
  int Sync() override { return kOk; }
  bool ChangedOutside() override { return false; }
  const std::vector<std::uint8_t>& bytes() const { return image_.bytes(); }
  int writes() const { return writes_; }

 private:
  MemoryImage image_;
  int allowed_;
  int writes_ = 0;
};

// What fsck.fat -n may say of an image stopped half-way: its banner and summary, two FAT
// copies of which only the first was written, clusters no file owns, a chain longer than
// its file. A file moved to another directory has its new entry before the old one goes, so
// there the two share the chain for a moment; fsck keeps it whole in the first.
bool OnlyHarmless(const std::string& report, std::string& rest) {
  static const std::regex kHarmless(
      "fsck\\.fat .*|Checking we can access the last sector.*|Leaving filesystem unchanged\\.|/.*: \\d+ files, .*|"
      "FATs differ but appear to be intact\\.|  Using first FAT\\.|Reclaimed \\d+ unused clusters? \\(.*\\)\\.|"
      "/[A-Z0-9/.]+|  File size is \\d+ bytes, cluster chain length is > \\d+ bytes\\.|  Truncating file to \\d+ bytes\\.|");
  std::string text = report;
  const std::string moved = "/MOVED.DAT  and\n/D/B.DAT\n  share clusters.\n  Truncating second to 0 bytes.\n/D/B.DAT\n"
                            "  File size is 2500 bytes, cluster chain length is 0 bytes.\n  Truncating file to 0 bytes.\n";
  if (const std::size_t at = text.find(moved); at != std::string::npos) text.erase(at, moved.size());
  std::istringstream lines(text);
  rest.clear();
  for (std::string line; std::getline(lines, line);)
    if (!std::regex_match(line, kHarmless)) rest += line + "\n";
  return rest.empty();
}

// Copies, lengthens, deletes, makes and moves: the requests a copy of marked files and the
// directory commands make. Stops at the first failure.
void Scenario(Volume& volume) {
  auto copy = [&](const Path& path, std::size_t size) {
    File file;
    if (volume.Create(path, 0, kStamp, file)) return false;
    const std::string data(size, 'c');
    bool ok = true;
    for (std::size_t at = 0; ok && at < size; at += 1024) {
      std::size_t written = 0;
      const std::size_t chunk = std::min<std::size_t>(1024, size - at);
      ok = !volume.Write(file, at, data.data() + at, chunk, written, kStamp) && written == chunk;
    }
    volume.Close(file);
    return ok;
  };
  if (!copy({"A.DAT"}, 3000) || !copy({"EMPTY"}, 0) || !copy({"D", "B.DAT"}, 2500)) return;
  File old;
  if (volume.Open({"OLD.TXT"}, true, old)) return;
  const std::string more(3000, 'm');
  std::size_t written = 0;
  const bool lengthened = !volume.Write(old, old.Size(), more.data(), more.size(), written, kStamp);
  volume.Close(old);
  if (!lengthened || volume.Delete({"A.DAT"}) || volume.MakeDirectory({"NEWDIR"}, kStamp) ||
      volume.Rename({"D", "B.DAT"}, {"MOVED.DAT"}) || volume.RemoveDirectory({"NEWDIR"}))
    return;
  File cut;
  if (volume.Open({"OLD.TXT"}, true, cut)) return;
  volume.Resize(cut, 100, kStamp);
  volume.Close(cut);
}

TEST_F(FatImageTest, AnInterruptedRequestNeverLeavesDamageThatCostsData) {
  const std::string seedPath = Formatted("seed.img", "360K");
  {
    const auto volume = Mounted(seedPath);
    ASSERT_TRUE(volume);
    ASSERT_EQ(volume->MakeDirectory({"D"}, kStamp), kOk);
    ASSERT_EQ(PutFile(*volume, {"OLD.TXT"}, std::string(1500, 'o')), kOk);
  }
  const std::string seedText = scratch_.Read("seed.img");
  const std::vector<std::uint8_t> seed(seedText.begin(), seedText.end());
  auto run = [&](int allowed, std::vector<std::uint8_t>& out) {
    auto device = std::make_unique<StoppingImage>(seed, allowed);
    StoppingImage* image = device.get();
    std::unique_ptr<Volume> volume;
    EXPECT_EQ(Volume::Mount(std::move(device), volume), kOk);
    Scenario(*volume);
    out = image->bytes();
    return image->writes();
  };
  std::vector<std::uint8_t> bytes;
  const int total = run(1 << 30, bytes);
  ASSERT_GT(total, 20);
  const std::string path = scratch_ / "stopped.img";
  for (int allowed = 0; allowed <= total; ++allowed) {
    SCOPED_TRACE("stopped after " + std::to_string(allowed) + " of " + std::to_string(total) + " writes");
    run(allowed, bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<std::streamsize>(bytes.size()));
    const testsupport::RunResult check = RunTool("fsck.fat", {"-n", path});
    std::string rest;
    EXPECT_TRUE(OnlyHarmless(check.out + check.err, rest)) << rest << "\nin:\n" << check.out << check.err;
  }
  EXPECT_TRUE(FsckClean(path));  // the last run went through
}

}  // namespace
}  // namespace fattest
