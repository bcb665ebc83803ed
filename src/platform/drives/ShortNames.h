#pragma once
// The 8.3 view of one host directory: which short name stands for which host name.
//
// A host name that is a valid 8.3 name once upper-cased shows as that name in capitals
// (readme.txt -> README.TXT); of case-only twins the one already in capitals keeps the
// plain name. Every other name gets an alias: mapped to code page 437 and upper-cased
// there (UpperDosName), characters DOS does not allow as "_", blanks and leading dots
// dropped, at most 8 + 3 characters with a numeric tail (LONGNA~1.TXT, TEST_T~1), valid 8.3 whatever the number.
//
// The first read of a directory builds the table from its host names sorted byte-wise,
// so aliases never depend on the order the host lists them in. Later reads are merged:
// names that are gone leave, new names are added, survivors keep their short names, and
// an alias once handed out is never handed out again to another name while the table lives
// (a file made with that very name, in capitals as DOS types it, shows as itself). Tails
// come from a set of taken names and a next number per base, so a build is O(n log n).
// The names live in one arena per table and the two look-ups are open-addressing indexes
// of entry numbers, so building or merging a table allocates nothing per name; names of
// plain ASCII are never decoded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace platform::drives {

// Upper-cases a DOS name in code page 437 through DOS's upper-case table: a-z, and the
// accented small letters (bytes 128-165) to their capital where the code page has one
// (é -> É) and to the plain capital where it has none (ï -> I); other bytes stay.
std::string UpperDosName(std::string_view cp437);
std::uint8_t UpperDosByte(std::uint8_t cp437);

// A DOS name as typed, upper-cased and checked: 1-8 characters, an optional extension of
// 1-3 (a trailing "." is dropped), only characters DOS allows in names. False otherwise.
bool NormalizeDosName(std::string_view cp437, std::string& normalized);

// The short name of a host name that is valid 8.3 once upper-cased; false when it needs
// an alias (too long, blanks, a leading dot, several dots, characters DOS does not allow).
bool PlainShortName(std::string_view hostName, std::string& shortName);

// The alias base and extension of a host name (before any tail): upper-cased, code page
// 437, "_" for characters DOS does not allow, blanks and leading dots dropped; base at
// most 8, extension at most 3 characters.
void AliasParts(std::string_view hostName, std::string& base, std::string& extension);

// An alias: base shortened to leave room for the tail, "~" and the number (decimal up to
// 999999, base 36 past it), and the extension. Valid 8.3 for every number.
std::string AliasWithTail(const std::string& base, std::uint32_t number, const std::string& extension);

// The host name for a short name typed through DOS: the name as typed, in capitals.
std::string HostNameForDosName(std::string_view cp437);

// What a host directory looked like when its table was last brought up to date: a later
// stamp that is equal says nothing was added, removed or renamed in it since.
struct DirectoryStamp {
  std::uint64_t device = 0, inode = 0;
  std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  std::int64_t changedSeconds = 0, changedNanoseconds = 0;
  bool operator==(const DirectoryStamp&) const = default;
};

// The names of one read of a directory, all in one buffer, each telling whether it is a
// directory. Cleared and filled again, it keeps its memory.
class NameList {
 public:
  void Clear() {
    bytes_.clear();
    items_.clear();
    mediumRecord_ = false;
  }
  void Add(std::string_view name, bool directory);
  // A drive root's read: whether its medium record was there (the list never holds it).
  void NoteMediumRecord() { mediumRecord_ = true; }
  bool MediumRecord() const { return mediumRecord_; }
  std::size_t size() const { return items_.size(); }
  std::size_t bytes() const { return bytes_.size(); }
  std::string_view Name(std::size_t i) const { return {bytes_.data() + items_[i].offset, items_[i].length}; }
  bool Directory(std::size_t i) const { return items_[i].directory; }

 private:
  struct Item {
    std::uint32_t offset, length;
    bool directory;
  };
  std::string bytes_;
  std::vector<Item> items_;
  bool mediumRecord_ = false;
};

// Bytes that stay where they were put until Clear: the table's names point into it.
class NameArena {
 public:
  std::string_view Store(std::string_view text);
  void Reserve(std::size_t bytes);
  void Clear();

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
};

class DirectoryView {
 public:
  // host and shortName point into the table's own memory, valid until its next change.
  struct Entry {
    std::string_view host;
    std::string_view shortName;
    bool alias = false;
    bool live = true;
    bool directory = false;  // as the last read of the directory (or our own change) saw it
  };

  DirectoryView() = default;
  DirectoryView(DirectoryView&&) = default;
  DirectoryView& operator=(DirectoryView&&) = default;
  DirectoryView(const DirectoryView&) = delete;
  DirectoryView& operator=(const DirectoryView&) = delete;

  bool built() const { return built_; }
  // One read of the directory: builds the table the first time, merges afterwards.
  void Refresh(const NameList& names);
  void Refresh(const std::vector<std::string>& hostNames);  // names of files
  // Adds one host name (our own create or rename) and answers its short name.
  std::string_view Add(std::string_view hostName, bool directory = false);
  void Remove(std::string_view hostName);

  // Look-ups; null when there is no such entry. shortName must be upper-cased.
  const Entry* FindShort(std::string_view shortName) const;
  const Entry* FindHost(std::string_view hostName) const;

  // Entries in table order (the byte-wise order of the first read, then additions).
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const Entry& entry : entries_)
      if (entry.live) visit(entry);
  }
  std::size_t size() const { return live_; }

  // The directory's stamp when the table last matched it; null when it is not known to
  // (never stamped, or changed in a way the table did not follow).
  // stampedAt: when the stamp was taken (host clock, nanoseconds); ownChange: the stamp
  // was taken right after a change the table itself followed.
  const DirectoryStamp* stamp() const { return stamped_ ? &stamp_ : nullptr; }
  std::int64_t stampedAt() const { return stampedAt_; }
  bool stampedAfterOwnChange() const { return ownChange_; }
  void Stamp(const DirectoryStamp& stamp, std::int64_t stampedAt, bool ownChange) {
    stamp_ = stamp;
    stampedAt_ = stampedAt;
    ownChange_ = ownChange;
    stamped_ = true;
  }
  void Unstamp() { stamped_ = false; }

 private:
  // An open-addressing index of entry numbers by host name or by short name.
  struct Index {
    std::vector<std::uint32_t> slots;  // entry number + 1; 0 empty; kErased
    std::size_t used = 0;              // slots not empty, erased ones included
  };
  struct TailSlot {
    std::uint64_t base = 0;
    std::uint32_t extension = 0, next = 0;  // next 0: an empty slot
  };

  void Build(const NameList& names);
  void Merge(const NameList& names);
  bool Taken(std::string_view name) const;
  std::string_view NextAlias(std::string_view hostName);
  std::uint32_t& NextTail(std::string_view base, std::string_view extension);
  void Insert(std::string_view host, std::string_view shortName, bool alias, bool directory);
  void RemoveAt(std::uint32_t index);
  void CompactIfSparse();
  std::string_view KeyOf(std::uint32_t index, bool byHost) const;
  std::uint32_t Lookup(const Index& index, std::string_view key, bool byHost) const;
  void IndexEntry(Index& index, std::uint32_t entry, bool byHost);
  void Unindex(Index& index, std::string_view key, bool byHost);
  void Reindex();

  bool built_ = false;
  bool stamped_ = false;
  DirectoryStamp stamp_;
  std::int64_t stampedAt_ = 0;
  bool ownChange_ = false;
  std::vector<Entry> entries_;
  std::size_t live_ = 0;
  NameArena arena_;
  Index byHost_, byShort_;
  std::unordered_set<std::string> retired_;
  std::vector<TailSlot> tails_;
  std::size_t tailsUsed_ = 0;
};

}  // namespace platform::drives
