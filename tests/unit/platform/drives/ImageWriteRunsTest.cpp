// Two instances of the program writing one image file: each request's run of writes holds
// the lock on byte 2^62 - 1 of the image, so that a run waits while another instance's run
// holds it and then sees that instance's change (34) instead of writing over it from a FAT
// in memory that is no longer the disk's. The instances are forked processes; the lock is
// also taken by the test itself through an open of its own, as another instance would.
// A request's reads hold the same lock shared, so that they never see another instance's
// run half done.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/drives/fat/DirectoryEntry.h"
#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/image/ImageMedium.h"
#include "support/HostTools.h"
#include "support/TestSupport.h"

namespace {

using namespace platform;
using namespace platform::drives;
using testsupport::RunHostTool;

// A file copied onto the image as the copy command does, in three requests: its answer,
// and the request that failed ("" for none).
int Put(const std::string& image, const std::string& name, const std::string& content, std::string& failed) {
  ImageMedium medium(image, false);
  std::shared_ptr<fat::Volume> volume;
  failed = "mount";
  if (const int error = medium.Mount(volume)) return error;
  fat::File file;
  failed = "create";
  if (const int error = volume->Create({name}, 0, fat::Stamp{}, file)) return error;
  std::size_t written = 0;
  failed = "write";
  const int error = volume->Write(file, 0, content.data(), content.size(), written, fat::Stamp{});
  const int closed = volume->Close(file);
  if (!error) failed = closed ? "close" : "";
  return error ? error : closed;
}

// What fsck.fat -n finds beyond its banner and summary, and whether that is only clusters
// no entry reaches (a file whose close was refused after its data and FAT were written)
// and, where allowed, the second FAT copy behind the first (a writer killed between the
// two copies' writes: the first is the one every reader uses, and fsck keeps it).
bool FsckFindsOnly(const std::string& image, std::string& report, bool secondFatBehind) {
  const testsupport::RunResult result = RunHostTool("fsck.fat", {"-n", image});
  report = result.out + result.err;
  if (result.status == 0) return true;
  std::istringstream lines(report);
  bool onlyLost = result.status == 1;
  for (std::string line; std::getline(lines, line);)
    onlyLost = onlyLost && (line.empty() || line.rfind("fsck.fat ", 0) == 0 || line.rfind("Reclaimed ", 0) == 0 ||
                            line == "Leaving filesystem unchanged." || line.rfind(image + ": ", 0) == 0 ||
                            (secondFatBehind && (line == "FATs differ but appear to be intact." ||
                                                 line == "  Using first FAT.")));
  return onlyLost;
}

bool OnlyLostClusters(const std::string& image, std::string& report) { return FsckFindsOnly(image, report, false); }

// After a kill -9 at any moment.
bool SoundAfterAKill(const std::string& image, std::string& report) { return FsckFindsOnly(image, report, true); }

// A forked process running work, which tells the test lines through a pipe; killed if the
// test leaves before it ended.
class Child {
 public:
  explicit Child(const std::function<void(int out)>& work) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      work(fds[1]);
      std::_Exit(0);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~Child() {
    if (out_ >= 0) close(out_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool Started() const { return pid_ > 0 && out_ >= 0; }

  // The next line, waiting at most milliseconds; false when none came by then (or the
  // child ended without one).
  bool NextLine(int milliseconds, std::string& line) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
        line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{out_, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[512];
      const ssize_t got = read(out_, buffer, sizeof buffer);
      if (got <= 0) return false;
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
};

void Tell(int out, const std::string& line) {
  const std::string text = line + "\n";
  if (write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(2);
}

// Another instance's run, in the middle: the lock on byte 2^62 - 1 of the image, taken
// through an open of the test's own.
class OtherRun {
 public:
  explicit OtherRun(const std::string& image) : fd_(open(image.c_str(), O_RDWR | O_CLOEXEC)) {
    held_ = fd_ >= 0 && Lock(F_WRLCK);
  }
  ~OtherRun() { End(); }
  bool Held() const { return held_; }
  // Lets go of the lock (a forked child shares the open, so closing it here would not).
  void End() {
    if (fd_ >= 0) Lock(F_UNLCK);
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  bool Lock(short type) const {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>((std::uint64_t{1} << 62) - 1);
    lock.l_len = 1;
    return fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }

  int fd_;
  bool held_ = false;
};

class ImageWriteRunsTest : public ::testing::Test {
 protected:
  // A fresh 1.44M image of that name in the test's folder.
  std::string Fresh(const std::string& name) {
    const std::string image = scratch_ / name;
    drives::TrashReport report;
    EXPECT_EQ(FormatImage(image, false, *FindDiskFormat("1.44M"), report), fat::kOk);
    return image;
  }
  static std::string Type(const std::string& image, const std::string& name) {
    return RunHostTool("mtype", {"-i", image, "::" + name}).out;
  }
  testsupport::ScratchDir scratch_;
};

// A writer whose run begins while another run holds the lock waits for it, and writes when
// it is let go unless the image changed meanwhile: then it is refused and writes nothing.
TEST_F(ImageWriteRunsTest, AWriterWaitsForAnotherRunAndThenSeesItsChange) {
  const struct Case {
    bool changedMeanwhile;
    int answer;
  } cases[] = {{false, fat::kOk}, {true, fat::kInvalidDiskChange}};
  const std::string theirs(1500, 't'), mine(2000, 'm');
  scratch_.Write("theirs.txt", theirs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changedMeanwhile ? "changed meanwhile" : "unchanged meanwhile");
    const std::string image_ = Fresh(c.changedMeanwhile ? "changed.img" : "unchanged.img");
    OtherRun other(image_);
    ASSERT_TRUE(other.Held()) << "the test could not take the run lock itself";
    Child writer([&](int out) {
      Tell(out, "ready");
      std::string failed;
      Tell(out, std::to_string(Put(image_, "MINE.TXT", mine, failed)));
    });
    ASSERT_TRUE(writer.Started());
    std::string line;
    ASSERT_TRUE(writer.NextLine(10000, line) && line == "ready") << "the writer did not start within 10 s";
    EXPECT_FALSE(writer.NextLine(300, line)) << "the writer answered " << line << " while another run held the lock";
    if (c.changedMeanwhile) {
      ASSERT_EQ(RunHostTool("mcopy", {"-i", image_, scratch_ / "theirs.txt", "::THEIRS.TXT"}).status, 0);
    }
    other.End();
    ASSERT_TRUE(writer.NextLine(15000, line)) << "the writer did not answer within 15 s of the lock's release";
    EXPECT_EQ(line, std::to_string(c.answer));
    EXPECT_TRUE(testsupport::FsckClean(image_));
    EXPECT_EQ(Type(image_, "MINE.TXT"), c.answer == fat::kOk ? mine : "");
    EXPECT_EQ(Type(image_, "THEIRS.TXT"), c.changedMeanwhile ? theirs : "");
  }
}

// Two writers copying files onto one image at once, each reading it afresh whenever it
// was refused: the image stays clean, every file a writer was told it wrote is there with
// its bytes, and every refusal is an invalid disk change.
TEST_F(ImageWriteRunsTest, TwoWritersAtOnceLeaveACleanImageWithEveryFileTheyWrote) {
  const std::string image_ = Fresh("shared.img");
  constexpr int kFiles = 100;  // 200 entries of the root's 224
  const auto name = [](int writer, int file) { return "W" + std::to_string(writer) + "F" + std::to_string(file) + ".TXT"; };
  const auto content = [](int writer, int file) {
    return std::string(static_cast<std::size_t>(1 + (file * 397 + writer * 211) % 3000), static_cast<char>('a' + (writer * 13 + file) % 26));
  };
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<std::unique_ptr<Child>> writers;
  for (int w = 0; w < 2; ++w) {
    writers.push_back(std::make_unique<Child>([&, w](int out) {
      close(go[1]);
      char byte;
      if (read(go[0], &byte, 1) < 0) std::_Exit(2);  // both start together, at the end of the pipe
      for (int f = 0; f < kFiles; ++f) {
        std::string failed;
        const int answer = Put(image_, name(w, f), content(w, f), failed);
        Tell(out, name(w, f) + " " + std::to_string(answer) + " " + failed);
      }
      Tell(out, "done");
    }));
    ASSERT_TRUE(writers.back()->Started());
  }
  close(go[0]);
  close(go[1]);
  std::map<std::string, std::string> written;
  int refused = 0, refusedCloses = 0;
  for (int w = 0; w < 2; ++w) {
    for (int f = 0; f < kFiles; ++f) {
      std::string line;
      ASSERT_TRUE(writers[w]->NextLine(60000, line)) << "writer " << w << " told nothing of file " << f << " within 60 s";
      std::istringstream fields(line);
      std::string file, failed;
      int answer = -1;
      fields >> file >> answer >> failed;
      ASSERT_EQ(file, name(w, f));
      if (answer == fat::kOk) {
        written[file] = content(w, f);
      } else {
        EXPECT_EQ(answer, fat::kInvalidDiskChange) << file << " at its " << failed;
        ++refused;
        refusedCloses += failed == "close";
      }
    }
    std::string line;
    ASSERT_TRUE(writers[w]->NextLine(10000, line) && line == "done") << "writer " << w << " did not end within 10 s";
  }
  // Clusters no entry reaches are what a refused close leaves (its entry never follows its
  // data); no other damage, no cluster of two files.
  std::string report;
  EXPECT_TRUE(OnlyLostClusters(image_, report)) << report;
  if (refusedCloses == 0) {
    EXPECT_TRUE(testsupport::FsckClean(image_));
  }
  for (const auto& [file, bytes] : written) EXPECT_EQ(Type(image_, file), bytes) << file;
  RecordProperty("refused", refused);
  RecordProperty("refusedCloses", refusedCloses);
}


// A path on the image as the volume takes it: "SUB/NAME.TXT" as {"SUB", "NAME.TXT"}.
fat::Path Split(const std::string& path) {
  fat::Path names;
  std::istringstream parts(path);
  for (std::string name; std::getline(parts, name, '/');) names.push_back(name);
  return names;
}

// Whether a byte came through the pipe within ten seconds (a child waiting for its turn).
bool AwaitTurn(int in) {
  pollfd ready{in, POLLIN, 0};
  char byte = 0;
  return poll(&ready, 1, 10000) == 1 && read(in, &byte, 1) == 1;
}

// Another instance, forked before anything here mounted the image, copies its file onto it
// between this instance's create of a new file and the file's first write (or its close,
// for a file left empty): in the root, where the new entry waits for that run, or in a
// subdirectory. Their file stays whole; ours is whole where its write and close said so,
// and otherwise absent or empty, never holding their bytes; nothing beside changes, and
// fsck.fat finds no damage but lost clusters.
TEST_F(ImageWriteRunsTest, AnotherInstanceBetweenACreateAndItsFirstWriteLosesNothing) {
  const struct Case {
    const char* what;
    std::string ours, theirs;  // paths on the image
    bool write;
  } cases[] = {
      {"their file, ours written", "OURS.TXT", "THEIRS.TXT", true},
      {"their file, ours closed empty", "OURS.TXT", "THEIRS.TXT", false},
      {"their file of our name, ours written", "OURS.TXT", "OURS.TXT", true},
      {"their file of our name, ours closed empty", "OURS.TXT", "OURS.TXT", false},
      {"in a subdirectory, ours written", "SUB/OURS.TXT", "SUB/THEIRS.TXT", true},
  };
  const std::string mine(3000, 'm'), theirs(2500, 't');
  scratch_.Write("beside.txt", "beside");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string image = Fresh("instances.img");
    ASSERT_EQ(RunHostTool("mmd", {"-i", image, "::SUB"}).status, 0);
    ASSERT_EQ(RunHostTool("mcopy", {"-i", image, scratch_ / "beside.txt", "::BESIDE.TXT"}).status, 0);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    Child other([&](int out) {
      close(go[1]);
      if (!AwaitTurn(go[0])) std::_Exit(2);
      ImageMedium medium(image, false);
      std::shared_ptr<fat::Volume> volume;
      fat::File file;
      std::size_t written = 0;
      const bool made = medium.Mount(volume) == fat::kOk && volume->Create(Split(c.theirs), 0, fat::Stamp{}, file) == fat::kOk &&
                        volume->Write(file, 0, theirs.data(), theirs.size(), written, fat::Stamp{}) == fat::kOk &&
                        volume->Close(file) == fat::kOk;
      Tell(out, made ? "made" : "refused");
    });
    close(go[0]);
    ASSERT_TRUE(other.Started());
    ImageMedium medium(image, false);
    std::shared_ptr<fat::Volume> volume;
    ASSERT_EQ(medium.Mount(volume), fat::kOk);
    fat::File file;
    ASSERT_EQ(volume->Create(Split(c.ours), 0, fat::Stamp{}, file), fat::kOk);
    usleep(10000);  // their change has a modification time of its own
    ASSERT_EQ(write(go[1], "x", 1), 1);
    close(go[1]);
    std::string line;
    ASSERT_TRUE(other.NextLine(15000, line)) << "the other instance told nothing within 15 s";
    ASSERT_EQ(line, "made");
    std::size_t written = 0;
    const int wrote = c.write ? volume->Write(file, 0, mine.data(), mine.size(), written, fat::Stamp{}) : fat::kOk;
    const int closed = volume->Close(file);
    EXPECT_TRUE(wrote == fat::kOk || wrote == fat::kInvalidDiskChange) << wrote;
    EXPECT_TRUE(closed == fat::kOk || closed == fat::kInvalidDiskChange) << closed;
    EXPECT_EQ(Type(image, c.theirs), theirs);
    EXPECT_EQ(Type(image, "BESIDE.TXT"), "beside");
    if (c.ours != c.theirs) {
      const std::string listed = RunHostTool("mdir", {"-b", "-i", image, "::" + c.ours.substr(0, c.ours.rfind('/') + 1)}).out;
      const bool onImage = listed.find("/OURS.TXT\n") != std::string::npos;
      if (wrote == fat::kOk && closed == fat::kOk) {
        EXPECT_EQ(Type(image, c.ours), c.write ? mine : "") << listed;
        EXPECT_TRUE(onImage) << listed;
      } else if (onImage) {
        EXPECT_EQ(Type(image, c.ours), "");
      }
    }
    std::string report;
    EXPECT_TRUE(OnlyLostClusters(image, report)) << report;
  }
}

// A copy onto the image killed (-9) after each of its steps: the file is then absent, or
// there empty or whole, never with wrong bytes; the file beside stays, and fsck.fat finds
// no damage but lost clusters (data linked before its entry was).
TEST_F(ImageWriteRunsTest, ACopyKilledAfterAnyStepLeavesTheImageSound) {
  const std::string half(2100, 'a'), rest(1900, 'b');
  scratch_.Write("beside.txt", "beside");
  for (const char* target : {"NEW.TXT", "SUB/NEW.TXT"}) {
    for (const char* step : {"created", "written", "more", "closed"}) {
      SCOPED_TRACE(std::string(target) + " killed once " + step);
      const std::string image = Fresh("killed.img");
      ASSERT_EQ(RunHostTool("mmd", {"-i", image, "::SUB"}).status, 0);
      ASSERT_EQ(RunHostTool("mcopy", {"-i", image, scratch_ / "beside.txt", "::BESIDE.TXT"}).status, 0);
      {
        Child copy([&](int out) {
          ImageMedium medium(image, false);
          std::shared_ptr<fat::Volume> volume;
          fat::File file;
          std::size_t written = 0;
          if (medium.Mount(volume) || volume->Create(Split(target), 0, fat::Stamp{}, file)) std::_Exit(2);
          Tell(out, "created");
          if (volume->Write(file, 0, half.data(), half.size(), written, fat::Stamp{})) std::_Exit(2);
          Tell(out, "written");
          if (volume->Write(file, half.size(), rest.data(), rest.size(), written, fat::Stamp{})) std::_Exit(2);
          Tell(out, "more");
          if (volume->Close(file)) std::_Exit(2);
          Tell(out, "closed");
          pause();
        });
        ASSERT_TRUE(copy.Started());
        std::string line;
        do {
          ASSERT_TRUE(copy.NextLine(10000, line)) << "the copy told nothing within 10 s";
        } while (line != step);
      }  // killed here
      const std::string path = target, folder = path.substr(0, path.rfind('/') + 1);
      const std::string listed = RunHostTool("mdir", {"-b", "-i", image, "::" + folder}).out;
      const bool onImage = listed.find("/NEW.TXT\n") != std::string::npos;
      const std::string bytes = onImage ? Type(image, target) : "";
      EXPECT_TRUE(bytes.empty() || bytes == half + rest) << bytes.size() << " bytes";
      if (std::string(step) == "closed") {
        EXPECT_EQ(bytes, half + rest);
      }
      EXPECT_EQ(Type(image, "BESIDE.TXT"), "beside");
      std::string report;
      EXPECT_TRUE(SoundAfterAKill(image, report)) << report;
    }
  }
}

// The root directory entry of a file on a fresh 1.44M image: the root follows the boot
// sector and two FATs of nine sectors (sector 19), 224 entries of 32 bytes.
std::uint64_t RootEntryOffset(const std::string& image, const std::string& packedName) {
  const int fd = open(image.c_str(), O_RDONLY | O_CLOEXEC);
  std::uint64_t found = 0;
  char entry[32];
  for (std::uint64_t at = 19 * 512; fd >= 0 && found == 0 && at < 19 * 512 + 224 * 32; at += 32)
    if (pread(fd, entry, 32, static_cast<off_t>(at)) == 32 && std::string(entry, 11) == packedName) found = at;
  if (fd >= 0) close(fd);
  return found;
}

// " NAME.EXT size" for each file listed.
std::string Names(const std::vector<fat::DirEntry>& entries) {
  std::string names;
  for (const fat::DirEntry& entry : entries)
    if (!entry.IsVolume()) names += " " + fat::UnpackName(entry.name) + " " + std::to_string(entry.size);
  return names;
}

bool WriteAt(const std::string& image, std::uint64_t offset, const std::string& bytes) {
  const int fd = open(image.c_str(), O_RDWR | O_CLOEXEC);
  const bool put = fd >= 0 && pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                                  static_cast<ssize_t>(bytes.size());
  if (fd >= 0) close(fd);
  return put;
}

// Another instance's run of writes, half done when a reader that mounted the image before
// it reads: the reader waits for the run to end, then is refused as for a change (its
// volume in memory is the old one) or, when it looks first, reads the new state whole;
// never the half-done state, never a file's bytes after its clusters went to another. The
// run is the test's own bytes under the lock: A.TXT renamed B.TXT and, once the reader
// waits, its size changed; or the file's first cluster given other bytes and, once the
// reader waits, its entry deleted.
TEST_F(ImageWriteRunsTest, AReaderWaitsForAnotherRunAndNeverSeesItHalfDone) {
  const struct Case {
    const char* what;
    bool data;       // reads the open file's data, else lists the root
    bool looks;      // looks at the image (as each request of the module does) before reading
    std::string answer;
  } cases[] = {
      {"listing", false, false, std::to_string(fat::kInvalidDiskChange)},
      {"listing after a look", false, true, "0 B.TXT 700"},
      {"file data", true, false, std::to_string(fat::kInvalidDiskChange)},
  };
  const std::string content(600, 'a');
  scratch_.Write("a.txt", content);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string image = Fresh("reads.img");
    ASSERT_EQ(RunHostTool("mcopy", {"-i", image, scratch_ / "a.txt", "::A.TXT"}).status, 0);
    const std::uint64_t entry = RootEntryOffset(image, "A       TXT");
    ASSERT_NE(entry, 0u) << "A.TXT is not in the root";
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    Child reader([&](int out) {
      close(go[1]);
      ImageMedium medium(image, false);
      std::shared_ptr<fat::Volume> volume;
      fat::File file;
      if (medium.Mount(volume) || volume->Open({"A.TXT"}, false, file)) std::_Exit(2);
      Tell(out, "ready");
      if (!AwaitTurn(go[0])) std::_Exit(2);
      std::string told;
      if (c.looks && medium.Mount(volume)) std::_Exit(2);
      if (c.data) {
        std::string bytes(content.size(), '\0');
        std::size_t got = 0;
        const int answer = volume->Read(file, 0, bytes.data(), bytes.size(), got);
        told = std::to_string(answer) + (answer ? "" : " " + bytes.substr(0, got));
      } else {
        std::vector<fat::DirEntry> entries;
        const int answer = volume->List({}, entries);
        told = std::to_string(answer);
        if (!answer) told += Names(entries);
      }
      Tell(out, told);
      std::vector<fat::DirEntry> entries;  // the next request, after its look
      if (medium.Mount(volume) || volume->List({}, entries)) std::_Exit(2);
      Tell(out, "after" + Names(entries));
    });
    close(go[0]);
    ASSERT_TRUE(reader.Started());
    std::string line;
    ASSERT_TRUE(reader.NextLine(10000, line) && line == "ready") << "the reader did not mount within 10 s";
    OtherRun other(image);
    ASSERT_TRUE(other.Held()) << "the test could not take the run lock itself";
    usleep(10000);  // the run's change has a modification time of its own
    // Cluster 2 (the file's first) at sector 33, where the data area begins.
    ASSERT_TRUE(c.data ? WriteAt(image, 33 * 512, std::string(512, 'z')) : WriteAt(image, entry, "B"));
    ASSERT_EQ(write(go[1], "x", 1), 1);
    close(go[1]);
    EXPECT_FALSE(reader.NextLine(300, line)) << "the reader answered " << line << " while another run held the lock";
    ASSERT_TRUE(c.data ? WriteAt(image, entry, "\xE5") : WriteAt(image, entry + 28, std::string("\xBC\x02\0\0", 4)));
    other.End();
    ASSERT_TRUE(reader.NextLine(15000, line)) << "the reader did not answer within 15 s of the lock's release";
    EXPECT_EQ(line, c.answer);
    ASSERT_TRUE(reader.NextLine(15000, line)) << "the reader's next request did not answer within 15 s";
    EXPECT_EQ(line, c.data ? "after" : "after B.TXT 700");
  }
}

}  // namespace
