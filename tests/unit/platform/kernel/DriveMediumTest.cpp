// The kernel's requests through the drive interface: a second kind of medium (here one held
// in memory) serves them unchanged; what DOS refuses is refused before a medium is asked;
// a medium's device conditions go to the critical-error handler; a medium change drops
// the drive's searches and current directory.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives/DriveMap.h"
#include "platform/drives/DriveMedium.h"
#include "platform/drives/HostDirectoryMedium.h"
#include "support/ScratchDrives.h"

namespace drivetest {
namespace {

using namespace platform::kernel;
using platform::drives::DosPath;
using platform::drives::EntryInfo;

// One file or directory of the disk in memory. Nodes are held by shared pointer, from the medium's
// map and from opened files alike, so a node lives as long as either still uses it.
struct Node {
  bool directory = false;
  std::uint8_t attributes = kAttrArchive;
  std::string data;
};

// Joins the names with backslashes and puts none in front: {"SUB", "A.TXT"} becomes "SUB\A.TXT",
// and the root, an empty path, becomes "". The map of nodes and the log of calls both use this
// form.
std::string Key(const DosPath& path) {
  std::string key;
  for (const std::string& name : path) key += (key.empty() ? "" : "\\") + name;
  return key;
}

EntryInfo InfoOf(const Node& node) {
  EntryInfo info;
  info.directory = node.directory;
  // The directory bit is added here from the flag, so a directory's node can keep 0 as its
  // attributes.
  info.attributes = node.directory ? static_cast<std::uint8_t>(kAttrDirectory | node.attributes) : node.attributes;
  info.size = static_cast<std::uint32_t>(node.data.size());
  info.date = 0x5A21;  // 2025-01-01
  return info;
}

// An opened file with its own position over a shared node. What it writes shows at once to whoever
// else holds the node, and it stays usable after the name is deleted or renamed in the map.
class MemoryFile : public platform::drives::OpenedFile {
 public:
  explicit MemoryFile(std::shared_ptr<Node> node) : node_(std::move(node)) {}
  int Read(void* buffer, std::size_t count, std::size_t& got) override {
    // Never more than what is left: with 5 bytes of data and position 3, a request for 10 gets 2.
    // At the end it gets 0, still with kOk.
    got = position_ >= node_->data.size() ? 0 : std::min(count, node_->data.size() - position_);
    node_->data.copy(static_cast<char*>(buffer), got, position_);
    position_ += got;
    return kOk;
  }
  int Write(const void* buffer, std::size_t count, std::size_t& written) override {
    // Grows the data only when the write passes its end. With 5 bytes, position 8 and 2 bytes to
    // write, the data becomes 10 long and bytes 5 to 7 are zero. A write inside the data leaves
    // its length alone.
    if (node_->data.size() < position_ + count) node_->data.resize(position_ + count);
    node_->data.replace(position_, count, static_cast<const char*>(buffer), count);
    position_ += count;
    written = count;
    return kOk;
  }
  int Truncate() override {
    // The position becomes the new length: data beyond it is cut off, and a position past the end
    // extends the data with zeros.
    node_->data.resize(position_);
    return kOk;
  }
  int Seek(std::int64_t offset, platform::drives::Whence whence, std::int64_t& position) override {
    const std::int64_t base = whence == platform::drives::Whence::kStart     ? 0
                              : whence == platform::drives::Whence::kCurrent ? static_cast<std::int64_t>(position_)
                                                                             : static_cast<std::int64_t>(node_->data.size());
    // Checked before position_ is touched, so a refused seek leaves the file where it was. A
    // position past the end is accepted.
    if (base + offset < 0) return kInvalidFunction;
    position_ = static_cast<std::size_t>(base + offset);
    position = base + offset;
    return kOk;
  }
  int GetDateTime(std::uint16_t& date, std::uint16_t& time) override {
    // The same fixed date that InfoOf gives; SetDateTime accepts a new one but does not keep it.
    date = 0x5A21;
    time = 0;
    return kOk;
  }
  int SetDateTime(std::uint16_t, std::uint16_t) override { return kOk; }
  int Close() override { return kOk; }

 private:
  std::shared_ptr<Node> node_;
  std::size_t position_ = 0;
};

// A disk in memory that records which requests reached it.
class MemoryMedium : public platform::drives::DriveMedium {
 public:
  std::map<std::string, std::shared_ptr<Node>> nodes;
  // Every request that is logged adds its name and keys here before it does anything else, so
  // attempts that fail are recorded too. Identify, GetDiskFigures, Capacity and WriteProtected
  // leave no entry.
  std::vector<std::string> calls;
  int notReadyTimes = 0;  // BeginRequest answers "not ready" this many times
  int lookAnswer = kOk;   // what Look answers when it is not kOk
  bool writeProtected = false;

  // Puts a new node under the key, even where one exists: a file opened on the old node keeps the
  // old data. Neither this nor AddDirectory logs anything, so a test can fill the disk without
  // disturbing the record.
  void AddFile(const std::string& key, const std::string& data, std::uint8_t attributes = kAttrArchive) {
    nodes[key] = std::make_shared<Node>(Node{false, attributes, data});
  }
  void AddDirectory(const std::string& key) { nodes[key] = std::make_shared<Node>(Node{true, 0, {}}); }
  // The requests that changed the disk or opened a file, in order.
  std::vector<std::string> Changes() const {
    std::vector<std::string> changes;
    // Look and List entries carry a key and are matched by how they begin; Begin and End stand
    // alone and are compared whole.
    for (const std::string& call : calls)
      if (call.rfind("Look", 0) != 0 && call.rfind("List", 0) != 0 && call != "Begin" && call != "End")
        changes.push_back(call);
    return changes;
  }

  int BeginRequest() override {
    calls.push_back("Begin");
    // Counts down with each attempt, so a request that is retried often enough gets through. With
    // 2, the third attempt succeeds.
    if (notReadyTimes > 0) {
      --notReadyTimes;
      return kNotReady;
    }
    return kOk;
  }
  void EndRequest() override { calls.push_back("End"); }
  bool WriteProtected() const override { return writeProtected; }

  int Look(const DosPath& path, EntryInfo& info) override {
    calls.push_back("Look " + Key(path));
    if (lookAnswer != kOk) return lookAnswer;
    // The root has no node in the map, so its entry is made up here.
    if (path.empty()) {
      info = InfoOf(Node{true, 0, {}});
      return kOk;
    }
    // Checks the directories above the last name first, to tell the two errors apart:
    // NODIR\NEW.TXT without a NODIR is kPathNotFound, while a missing NEW.TXT in a directory that
    // exists is kFileNotFound.
    for (std::size_t i = 1; i < path.size(); ++i) {
      const auto it = nodes.find(Key(DosPath(path.begin(), path.begin() + i)));
      if (it == nodes.end() || !it->second->directory) return kPathNotFound;
    }
    const auto it = nodes.find(Key(path));
    if (it == nodes.end()) return kFileNotFound;
    info = InfoOf(*it->second);
    return kOk;
  }
  int List(const DosPath& directory, const platform::drives::NameFilter& wanted,
           std::vector<platform::drives::ListedEntry>& entries) override {
    calls.push_back("List " + Key(directory));
    // Only subdirectories have "." and ".."; the root lists neither.
    if (!directory.empty())
      for (const char* dots : {".", ".."})
        if (wanted(dots)) entries.push_back({dots, InfoOf(Node{true, 0, {}})});
    const std::string prefix = directory.empty() ? "" : Key(directory) + "\\";
    for (const auto& [key, node] : nodes) {
      // Keeps direct children only. For SUB the prefix is "SUB\": "SUB\B.TXT" passes, while "SUB"
      // itself and "SUB\X\Y.TXT" do not. For the root the prefix is empty, and any key with a
      // backslash is skipped.
      if (key.compare(0, prefix.size(), prefix) != 0 || key.find('\\', prefix.size()) != std::string::npos) continue;
      const std::string name = key.substr(prefix.size());
      if (wanted(name)) entries.push_back({name, InfoOf(*node)});
    }
    return kOk;
  }
  // This and the changing requests below do not check whether the change is allowed. The kernel
  // has to have refused what DOS refuses before it calls them.
  int MakeDirectory(const DosPath& path) override {
    calls.push_back("MakeDirectory " + Key(path));
    AddDirectory(Key(path));
    return kOk;
  }
  int RemoveDirectory(const DosPath& path) override {
    calls.push_back("RemoveDirectory " + Key(path));
    nodes.erase(Key(path));
    return kOk;
  }
  int Rename(const DosPath& from, const DosPath& to) override {
    calls.push_back("Rename " + Key(from) + " " + Key(to));
    // Moves the node to its new key without copying it, so files open on it are not affected. Only
    // this one key changes; keys below a directory would keep the old name. The source has to
    // exist.
    nodes[Key(to)] = nodes[Key(from)];
    nodes.erase(Key(from));
    return kOk;
  }
  int Delete(const DosPath& path) override {
    calls.push_back("Delete " + Key(path));
    nodes.erase(Key(path));
    return kOk;
  }
  int SetAttributes(const DosPath& path, const EntryInfo&, std::uint8_t attributes) override {
    calls.push_back("SetAttributes " + Key(path));
    nodes[Key(path)]->attributes = attributes;
    return kOk;
  }
  // Both flags are ignored: the opened file can be read and written whatever was asked for. The
  // path has to name an existing node.
  int Open(const DosPath& path, bool, bool, std::unique_ptr<platform::drives::OpenedFile>& file) override {
    calls.push_back("Open " + Key(path));
    file = std::make_unique<MemoryFile>(nodes[Key(path)]);
    return kOk;
  }
  int Create(const DosPath& path, std::uint8_t attributes, std::unique_ptr<platform::drives::OpenedFile>& file) override {
    calls.push_back("Create " + Key(path));
    AddFile(Key(path), "", attributes);
    file = std::make_unique<MemoryFile>(nodes[Key(path)]);
    return kOk;
  }
  int SetDirectoryDateTime(const DosPath& path, std::uint16_t, std::uint16_t) override {
    calls.push_back("SetDirectoryDateTime " + Key(path));
    return kOk;
  }
  const platform::drives::DiskFormat* Capacity() override { return nullptr; }
  int GetDiskFigures(DiskFigures& figures) override {
    // Fixed figures that do not follow what is stored; 700 is the number of free clusters.
    figures = DiskFigures{2, 700, 512, 713};
    return kOk;
  }
  int Identify(const DosPath& path, platform::drives::FileIdentity& identity) override {
    const auto it = nodes.find(Key(path));
    if (it == nodes.end()) return kFileNotFound;
    // The node's address serves as the identity, so two paths are the same file exactly when they
    // lead to the same node.
    identity = {"memory", reinterpret_cast<std::uintptr_t>(it->second.get()), 0};
    return kOk;
  }
};

class DriveMediumTest : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    testsupport::KernelDrives::SetUp();
    // Comes after the base class has set up its drives, because ChangeMedium fails for a drive
    // that is not mapped. Drive 2 is C:, and the test keeps its own pointer to the medium to look
    // inside it.
    ASSERT_TRUE(platform::drives::ChangeMedium(2, medium));
  }
  std::shared_ptr<MemoryMedium> medium = std::make_shared<MemoryMedium>();
};

TEST_F(DriveMediumTest, AnotherKindOfMediumServesTheRequestsUnchanged) {
  EXPECT_EQ(WriteFile("C:\\notes.txt", "hello"), kOk);
  // Written as notes.txt and read as NOTES.TXT with no drive given: the kernel hands the medium
  // names in capitals and fills in the current drive.
  EXPECT_EQ(ReadFile("NOTES.TXT"), "hello");
  ASSERT_EQ(MakeDirectory("C:\\SUB"), kOk);
  ASSERT_EQ(ChangeDirectory("SUB"), kOk);
  EXPECT_EQ(WriteFile("..\\SUB\\a.txt", "a"), kOk);  // relative to the current directory
  EXPECT_EQ(Rename("A.TXT", "B.TXT"), kOk);
  EXPECT_EQ(Find("*.*"), (std::vector<std::string>{".", "..", "B.TXT"}));
  EXPECT_EQ(Find("C:\\*.TXT"), (std::vector<std::string>{"NOTES.TXT"}));
  EXPECT_EQ(SetAttributes("C:\\NOTES.TXT", kAttrReadOnly), kOk);
  std::uint8_t attributes = 0;
  ASSERT_EQ(GetAttributes("C:\\NOTES.TXT", attributes), kOk);
  EXPECT_EQ(attributes, kAttrReadOnly);
  EXPECT_EQ(Delete("B.TXT"), kOk);
  // SUB must be neither the current directory nor hold a file when it is removed, so B.TXT goes
  // first and then the current directory moves to the root.
  ASSERT_EQ(ChangeDirectory("\\"), kOk);
  EXPECT_EQ(RemoveDirectory("SUB"), kOk);
  DiskFigures figures;
  ASSERT_TRUE(GetDiskFigures(3, figures));
  EXPECT_EQ(figures.freeClusters, 700);
  EXPECT_TRUE(SameFile("C:\\NOTES.TXT", "c:\\notes.txt"));
  std::string host;
  EXPECT_EQ(ToHostPath("C:\\NOTES.TXT", host), kInvalidFunction);  // a disk with no host files
  // WriteFile shows up as Create and ReadFile as Open, with full keys even where the request named
  // a file relative to SUB. Finding files and reading attributes leave nothing here, as they
  // change nothing.
  EXPECT_EQ(medium->Changes(),
            (std::vector<std::string>{"Create NOTES.TXT", "Open NOTES.TXT", "MakeDirectory SUB", "Create SUB\\A.TXT",
                                      "Rename SUB\\A.TXT SUB\\B.TXT", "SetAttributes NOTES.TXT", "Delete SUB\\B.TXT",
                                      "RemoveDirectory SUB"}));
  ASSERT_EQ(medium->nodes.size(), 1u);
  EXPECT_EQ(medium->nodes["NOTES.TXT"]->data, "hello");
}

TEST_F(DriveMediumTest, WhatDosRefusesNeverReachesTheMedium) {
  medium->AddFile("LOCKED.TXT", "keep", kAttrReadOnly);
  medium->AddDirectory("DIR");
  medium->AddFile("DIR\\IN.TXT", "in");
  int handle = 0;
  EXPECT_EQ(Delete("C:\\LOCKED.TXT"), kAccessDenied);
  EXPECT_EQ(Open("C:\\LOCKED.TXT", kOpenWrite, handle), kAccessDenied);
  EXPECT_EQ(Create("C:\\LOCKED.TXT", 0, handle), kAccessDenied);
  EXPECT_EQ(Open("C:\\DIR", kOpenRead, handle), kAccessDenied);
  EXPECT_EQ(Delete("C:\\DIR"), kAccessDenied);
  EXPECT_EQ(MakeDirectory("C:\\DIR"), kAccessDenied);
  EXPECT_EQ(Rename("C:\\DIR\\IN.TXT", "C:\\LOCKED.TXT"), kAccessDenied);  // never replaces
  EXPECT_EQ(Rename("C:\\DIR", "C:\\DIR\\MOVED"), kAccessDenied);          // directories stay put
  // A name too long for 8.3 is refused as kPathNotFound, the same answer as for the missing
  // directory below.
  EXPECT_EQ(Create("C:\\far-too-long-name.txt", 0, handle), kPathNotFound);
  EXPECT_EQ(Create("C:\\NODIR\\NEW.TXT", 0, handle), kPathNotFound);
  EXPECT_EQ(SetAttributes("C:\\LOCKED.TXT", kAttrVolume), kAccessDenied);
  ASSERT_EQ(ChangeDirectory("C:\\DIR"), kOk);
  EXPECT_EQ(RemoveDirectory("C:\\DIR"), kCurrentDirectory);
  // The kernel may look at entries to decide, and Changes leaves those out; what must not appear
  // is a change or an opened file.
  EXPECT_EQ(medium->Changes(), std::vector<std::string>{});
  // ".." at the root stays at the root.
  medium->calls.clear();
  std::uint8_t attributes = 0;
  EXPECT_EQ(GetAttributes("C:\\..\\..\\LOCKED.TXT", attributes), kOk);
  // The full log shows that ".." is resolved before the medium is asked: one Look with the plain
  // name, between one Begin and one End.
  EXPECT_EQ(medium->calls, (std::vector<std::string>{"Begin", "Look LOCKED.TXT", "End"}));
}

TEST_F(DriveMediumTest, DeviceConditionsOfAMediumGoToTheHandler) {
  medium->AddFile("FILE.TXT", "x");
  // Two "not ready" answers against two retries: the third attempt succeeds, and the handler has
  // been asked twice.
  medium->notReadyTimes = 2;
  RetriesLeft() = 2;
  std::uint8_t attributes = 0;
  EXPECT_EQ(GetAttributes("C:\\FILE.TXT", attributes), kOk);
  ASSERT_EQ(CriticalCalls().size(), 2u);
  EXPECT_EQ(CriticalCalls()[0].code, kCriticalNotReady);
  EXPECT_EQ(CriticalCalls()[1].drive, 2);
  // A write-protected disk refuses a change before the medium is even opened.
  CriticalCalls().clear();
  medium->calls.clear();
  medium->writeProtected = true;
  EXPECT_EQ(Delete("C:\\FILE.TXT"), kWriteProtected);
  ASSERT_EQ(CriticalCalls().size(), 1u);
  EXPECT_EQ(CriticalCalls()[0].code, kCriticalWriteProtected);
  // Not even a Begin is logged, so the protection is asked about before the request starts.
  EXPECT_EQ(medium->calls, std::vector<std::string>{});
  EXPECT_EQ(LastError(), kWriteProtected);
  EXPECT_EQ(GetAttributes("C:\\FILE.TXT", attributes), kOk);  // reading still works
  // An invalid disk change (a medium swapped under open files) is a device condition too;
  // an ordinary error is not.
  CriticalCalls().clear();
  medium->lookAnswer = kInvalidDiskChange;
  // The two retries were used up above, so the handler is asked once and the error comes back.
  EXPECT_EQ(GetAttributes("C:\\FILE.TXT", attributes), kInvalidDiskChange);
  ASSERT_EQ(CriticalCalls().size(), 1u);
  EXPECT_EQ(CriticalCalls()[0].code, kCriticalInvalidDiskChange);
  medium->lookAnswer = kAccessDenied;
  EXPECT_EQ(GetAttributes("C:\\FILE.TXT", attributes), kAccessDenied);
  // The record was not emptied in between, so a size still at 1 means that kAccessDenied did not
  // go to the handler.
  EXPECT_EQ(CriticalCalls().size(), 1u);
}

// A diskette taken out and another put in: the searches of the drive end and its current
// directory goes back to the root; files opened on the first stay with it.
TEST_F(DriveMediumTest, AMediumChangeDropsTheDrivesSearchesAndCurrentDirectory) {
  scratch.MakeDir("first/SUB");
  scratch.Write("first/SUB/ONE.TXT", "one");
  scratch.Write("first/SUB/TWO.TXT", "two");
  scratch.MakeDir("second");
  scratch.Write("second/OTHER.TXT", "other");
  // Maps C: to a host directory again, in place of the memory medium from SetUp, so both drives in
  // this test have host files.
  Map({{2, scratch / "c", false, {}}, {0, scratch / "first", false, {}}});
  ASSERT_EQ(ChangeDirectory("A:\\SUB"), kOk);
  FindData onC, onA;
  // Two files match on each drive, so each search still has one to give. Without the medium
  // change, FindNext on A: would find the second.
  ASSERT_EQ(FindFirst("A:*.TXT", 0, onA), kOk);
  scratch.Write("c/X.TXT", "x");
  scratch.Write("c/Y.TXT", "y");
  ASSERT_EQ(FindFirst("C:\\*.TXT", 0, onC), kOk);
  int handle = 0;
  ASSERT_EQ(Open("A:\\SUB\\TWO.TXT", kOpenRead, handle), kOk);

  // Drive 0 gets its new medium while a search, a current directory and an open file still refer
  // to the first one.
  ASSERT_TRUE(platform::drives::ChangeMedium(
      0, std::make_shared<platform::drives::HostDirectoryMedium>(scratch / "second", false, nullptr)));
  EXPECT_EQ(FindNext(onA), kNoMoreFiles);
  EXPECT_EQ(FindNext(onC), kOk);  // other drives keep theirs
  std::string current = "?";
  // Drive 1 is A: here, and an empty string means the root.
  ASSERT_EQ(GetCurrentDirectory(1, current), kOk);
  EXPECT_EQ(current, "");
  EXPECT_EQ(Find("A:*.*"), std::vector<std::string>{"OTHER.TXT"});
  char buffer[8] = {};
  std::size_t got = 0;
  // The handle was opened on the first directory and still reads its TWO.TXT, which the new medium
  // does not have.
  ASSERT_EQ(Read(handle, buffer, sizeof buffer, got), kOk);
  EXPECT_EQ(std::string(buffer, got), "two");
  EXPECT_EQ(Close(handle), kOk);
  EXPECT_FALSE(platform::drives::ChangeMedium(5, medium));  // F: is no drive
}

}  // namespace
}  // namespace drivetest
