#pragma once
// A host directory as a drive's medium (DriveMedium.h).
//
// The directory is the drive's root. A missing directory is a drive that is not ready; a
// drive mapped read-only is write-protected, and so is one on a read-only file system
// (EROFS); a host EIO is a read or write fault. Paths never leave the directory: links are
// followed only while they stay beneath it (SafePath.h). Names go through the 8.3 view of
// each host directory (ShortNames.h): a look-up reads a directory again only when the
// table does not know the name or the entry it knows has gone, a listing reads it again
// and merges what changed outside. New entries get the name as typed, in capitals, never
// through a link. Read-only is the owner's write bit; hidden, system and archive live in
// the user.DOSATTRIB extended attribute (a leading dot is always hidden). A drive of
// fixed capacity (a diskette size, or the capacity its medium record keeps) counts what its
// files take against the format's clusters and root entries (DiskCapacity.h).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/DriveMedium.h"
#include "platform/drives/HostFd.h"
#include "platform/drives/ViewCache.h"

struct stat;

namespace platform::drives {

class HostDirectoryMedium : public DriveMedium, public std::enable_shared_from_this<HostDirectoryMedium> {
 public:
  // format: a diskette's capacity, or null for the host's own figures.
  HostDirectoryMedium(std::string directory, bool readOnly, const DiskFormat* format);
  ~HostDirectoryMedium() override;
  HostDirectoryMedium(const HostDirectoryMedium&) = delete;
  HostDirectoryMedium& operator=(const HostDirectoryMedium&) = delete;

  int BeginRequest() override;
  void EndRequest() override;
  bool WriteProtected() const override { return readOnly_; }
  void ForgetDirectories() override;
  void HoldBetweenRequests(bool hold) override;
  void KeepWalkPathOnly(bool on) override { walkPathOnly_ = on; }

  int Look(const DosPath& path, EntryInfo& info) override;
  int LookToOpen(const DosPath& path, EntryInfo& info) override;
  int List(const DosPath& directory, const NameFilter& wanted, std::vector<ListedEntry>& entries) override;
  // One read of the directory tells its subdirectories; only the wanted files are looked at.
  int Walk(const DosPath& directory, const NameFilter& wanted, std::vector<std::string>& subdirectories,
           std::vector<ListedEntry>& files) override;

  int MakeDirectory(const DosPath& path) override;
  int RemoveDirectory(const DosPath& path) override;
  int Replace(const DosPath& from, const DosPath& to) override;  // one host rename
  bool ReplacesInOneStep() const override { return true; }
  int Rename(const DosPath& from, const DosPath& to) override;
  int Delete(const DosPath& path) override;
  int SetAttributes(const DosPath& path, const EntryInfo& current, std::uint8_t attributes) override;

  int Open(const DosPath& path, bool reading, bool writing, std::unique_ptr<OpenedFile>& file) override;
  int Create(const DosPath& path, std::uint8_t attributes, std::unique_ptr<OpenedFile>& file) override;
  // The mark is the lock of one more descriptor of the new file's open, kept until the
  // file is renamed or deleted (HostDirectoryTemporaries.cpp).
  int CreateTemporary(const DosPath& path, std::uint8_t attributes, std::unique_ptr<OpenedFile>& file) override;
  int DeleteTemporary(const DosPath& path) override;
  // A file made with O_TMPFILE in the directory and linked under its name (UnnamedFiles.h),
  // on a drive that counts no clusters (HostDirectoryUnnamed.cpp).
  bool MakesUnnamed() override;
  int CreateUnnamed(const DosPath& path, std::uint8_t attributes, std::unique_ptr<OpenedFile>& file) override;
  int NameUnnamed(OpenedFile& file, const DosPath& path) override;

  int SetDirectoryDateTime(const DosPath& path, std::uint16_t date, std::uint16_t time) override;
  int GetDiskFigures(DiskFigures& figures) override;
  // The format the directory's medium record names (MediumRecord.h), else the mapping's.
  const DiskFormat* Capacity() override;
  // Everything the directory holds goes to the user's trash, and the record takes the format.
  int Format(const DiskFormat& format, drives::TrashReport& report) override;
  int Identify(const DosPath& path, FileIdentity& identity) override;
  std::string IdentitySpace() const override { return "host"; }
  std::string_view IdentityKind() const override { return "host"; }
  int MediumIdentity(std::string& identity) override;

  std::string HostDirectory() const override { return directory_; }
  int HostPath(const DosPath& path, std::string& hostPath) override;
  int OpenHostFile(const DosPath& path, int& fd) override;
  int DosPathOf(const std::string& hostTail, DosPath& path) override;

  // For its open files: what the disk's files take now on a disk of that format (opening
  // the directory for it when no request holds it open).
  int MeasureDisk(const DiskFormat& format, DiskUsage& usage);

 private:
  struct Place;
  // What the medium record's file looked like when it was last read.
  struct RecordStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNanoseconds = 0, changedNanoseconds = 0;
    bool operator==(const RecordStamp&) const = default;
  };

  // Requests (HostDirectoryMedium.cpp).
  int OpenRoot(int& fd) const;
  // storedAttributes false leaves user.DOSATTRIB unread.
  int Inspect(const Place& place, EntryInfo& info, bool storedAttributes = true);
  // mode, when given, gets the file's permission bits as they are afterwards.
  int ApplyAttributes(int fd, std::uint8_t attributes, const std::string& hostName, bool directory, bool fresh,
                      std::uint32_t* mode = nullptr);
  // What the running request found out so far goes, before a change of its own.
  int CreateFile(const DosPath& path, std::uint8_t attributes, std::unique_ptr<OpenedFile>& file, bool inUse);
  int MarkTemporary(const Place& place, int fd);
  void ReleaseTemporary(const std::string& rel) { temporaries_.erase(rel); }
  void Changed() {
    memoValid_ = false;
    seenValid_ = false;
    stampValid_ = false;
    rootSeenValid_ = false;
    if (readOpen_) DropReadOpen();
  }
  void DropReadOpen();
  // The root's stat, taken once a request and again after a change of its own; null when
  // it cannot be taken.
  const struct ::stat* RootStatus();
  // The directory rel (O_PATH), opened once a request: the root itself, else the one
  // directory the request last opened, kept until the request ends or changes the disk.
  // Borrowed; -errno when it does not open.
  int DirectoryFd(const std::string& rel);
  void CloseDirectory();
  // The directory that holds a place's last name, and that name, to change the entry.
  int ParentForChange(const Place& place, int& parent, std::string& leaf);

  // The 8.3 view: paths resolved through it, and whether a table still shows its
  // directory (HostDirectoryViews.cpp).
  int Resolve(const DosPath& path, Place& place);
  // The place of path for the rest of the request, until a change of its own.
  void Memo(const DosPath& path, const Place& place);
  bool ResolveByTables(const DosPath& path, Place& place);
  const DirectoryView* HoldingTable(const DosPath& path, std::string& rel);
  // The place of a path whose every name the tables know, the last one too; nothing is
  // looked at on the host.
  bool PlaceByTables(const DosPath& path, Place& place);
  // LookToOpen's look through an open for reading of the file the tables name (ReadOpen).
  bool LookByReadOpen(const DosPath& path, EntryInfo& info);
  int LookUp(const std::string& dirRel, const std::string& shortName, std::string& host, bool& found);
  int Refresh(const std::string& rel, HostFd* opened = nullptr);
  bool KnownRel(const DosPath& path, std::string& rel);
  int OpenForWalk(const DosPath& directory, std::string& rel, HostFd& dir);
  bool StampOf(const std::string& rel, DirectoryStamp& stamp);
  bool StillThere(const std::string& dirRel, std::string_view host);
  const struct ::stat* SeenStatus(const Place& place) const;
  bool Matches(const std::string& rel, DirectoryStamp& now);
  bool Unchanged(const std::string& rel);
  bool BeforeOwnChange(const std::string& rel);
  void Patched(const std::string& rel, bool wasCurrent);

  // Space on a drive of fixed capacity (HostDirectorySpace.cpp).
  const DiskFormat* FormatAt(int rootFd);
  const DiskFormat* RecordFormat(int rootFd, const struct ::stat& record);
  // In a request: true when the root's table tells there is no record, with no look at it.
  bool NoRecordByTable();
  void NoteRootRead(const std::string& rel) {
    if (rel.empty()) recordInRootTable_ = names_.MediumRecord();
  }
  static RecordStamp StampOfRecord(const struct ::stat& record);
  int RoomForEntry(const std::string& dirRel, bool directory);

  std::string directory_;
  bool readOnly_;
  const DiskFormat* mappedFormat_;
  ViewCache views_;
  int rootFd_ = -1;
  int depth_ = 0;
  // The root kept open between requests while a walk holds it (HoldBetweenRequests).
  bool holding_ = false;
  int heldRootFd_ = -1;
  // Each walk's read lets go of the tables off its path (KeepWalkPathOnly).
  bool walkPathOnly_ = false;
  // The last path resolved in the running request: the kernel looks a path up, then acts
  // on it, and the second walk through the tables is spared.
  bool memoValid_ = false;
  DosPath memoPath_;
  std::unique_ptr<Place> memo_;
  // The directory the running request opened last (DirectoryFd).
  std::string openDirRel_;
  int openDirFd_ = -1;
  // A directory just beneath the root kept open from one request to the next while a run
  // holds the root (HoldBetweenRequests), with its device and inode: the next request takes
  // it only while the root still holds that very directory under its name (KeepDirectory).
  struct HeldDirectory {
    int fd = -1;
    std::string rel;
    std::uint64_t device = 0, inode = 0;
  };
  HeldDirectory heldDir_;
  bool openDirKnown_ = false;  // heldDir_'s device and inode are those of openDirFd_
  void KeepDirectory();
  bool TakeHeldDirectory(const std::string& rel);
  void CloseHeldDirectory();
  // What StillThere last saw of a file or directory in the running request, for the look
  // at the same entry that follows: the request until a change of its own.
  struct SeenEntry;
  bool seenValid_ = false;
  std::unique_ptr<SeenEntry> seen_;
  // The file LookToOpen opened for reading, with its stat, for the Open of the same path
  // that follows in the request; closed at the request's end or a change of its own.
  struct ReadOpen;
  std::unique_ptr<ReadOpen> readOpen_;
  // The root's stat in the running request (RootStatus), until a change of its own.
  bool rootSeenValid_ = false;
  std::unique_ptr<struct ::stat> rootSeen_;
  // The stamp of the directory the running request last took one of (StampOf), until a
  // change of its own.
  bool stampValid_ = false;
  std::string stampRel_;
  DirectoryStamp stamp_;
  // The format the running request found (the record is read once a request), and the
  // record's last reading, kept while its file stays the same.
  bool formatKnown_ = false;
  const DiskFormat* format_ = nullptr;
  bool recordRead_ = false;
  RecordStamp recordStamp_;
  // Whether the read the root's 8.3 table was last built from met the medium record: while
  // the table shows the root as it is, a record that was not there is not there now.
  bool recordInRootTable_ = true;
  const DiskFormat* recordFormat_ = nullptr;
  // The temporaries this program is writing, by host path: one more descriptor of each,
  // which holds its in-use mark.
  std::map<std::string, HostFd> temporaries_;
  // One directory read's names, kept for the next read.
  NameList names_;
};

}  // namespace platform::drives
