// Directory searches: what a pattern and an attribute mask find, read when FindFirst runs
// and handed out by FindNext.

#include <optional>

#include "platform/drives/ShortNames.h"
#include "platform/kernel/KernelInternals.h"
#include "platform/kernel/Wildcard.h"

namespace platform::kernel {

using namespace internal;

namespace {

constexpr std::size_t kMaxOpenSearches = 64;

FindData ToFindData(const EntryInfo& info, std::string name) {
  FindData data;
  data.attributes = info.attributes;
  data.date = info.date;
  data.time = info.time;
  data.size = info.directory ? 0 : info.size;
  data.name = std::move(name);
  return data;
}

// Collects what a search finds in the directory dir.
int Collect(DriveMedium& medium, const Located& dir, const std::string& pattern, std::uint8_t mask, Search& search) {
  const DosPath path = dir.Path();
  if (mask == kAttrVolume) {  // the label alone, in the root
    std::string label;
    if (!dir.IsRoot()) return kOk;
    if (const int error = medium.VolumeLabel(label)) return error;
    if (!label.empty() && WildcardMatches(pattern, label)) {
      EntryInfo info;
      info.attributes = kAttrVolume;
      search.found.push_back(ToFindData(info, label));
    }
    return kOk;
  }
  std::vector<drives::ListedEntry> entries;
  if (!HasWildcards(pattern)) {
    // One name is looked up, so the directory is read again only when the medium does not
    // know it. A name that is no 8.3 name finds only "." or "..", as it reads.
    std::string name;
    if (drives::NormalizeDosName(pattern, name)) {
      DosPath named = path;
      named.push_back(name);
      EntryInfo info;
      const int error = medium.Look(named, info);
      if (error == kOk && AttributesMatch(info.attributes, mask)) search.found.push_back(ToFindData(info, name));
      return error == kFileNotFound ? kOk : error;
    }
    const auto dotsOnly = [&](std::string_view entry) {
      return (entry == "." || entry == "..") && WildcardMatches(pattern, entry);
    };
    if (const int error = medium.List(path, dotsOnly, entries)) return error;
  } else {
    const EntryForm form = ToEntryForm(pattern);
    const auto matches = [&](std::string_view entry) { return EntryFormMatches(form, entry); };
    if (const int error = medium.List(path, matches, entries)) return error;
  }
  search.found.reserve(entries.size());
  for (drives::ListedEntry& entry : entries)
    if (AttributesMatch(entry.info.attributes, mask)) search.found.push_back(ToFindData(entry.info, std::move(entry.name)));
  return kOk;
}

constexpr int kNotOneName = -1;

// A search for one valid 8.3 name (no wildcards, not the volume label alone): the name
// looked at in its directory, which need not be looked at by itself. kNotOneName for any
// other pattern.
int FindOneName(DriveMedium& medium, int drive, const std::string& dirPart, const std::string& pattern,
                std::uint8_t mask, Search& search) {
  std::string name;
  if (mask == kAttrVolume || pattern.empty() || HasWildcards(pattern) || !drives::NormalizeDosName(pattern, name))
    return kNotOneName;
  Located dir;
  if (const int error = ParseDosPath(drive, dirPart.empty() ? std::string(".") : dirPart + ".", dir)) return error;
  if (!dir.leafValid) return kNotOneName;
  DosPath named = dir.Path();
  named.push_back(name);
  EntryInfo info;
  const int error = medium.Look(named, info);
  if (error == kOk && AttributesMatch(info.attributes, mask)) search.found.push_back(ToFindData(info, name));
  return error == kFileNotFound ? kOk : error;
}

std::uint64_t RememberSearch(Search search) {
  Kernel& k = K();
  while (k.searches.size() >= kMaxOpenSearches) k.searches.erase(k.searches.begin());
  const std::uint64_t id = k.nextSearch++;
  k.searches.emplace(id, std::move(search));
  return id;
}

// The next entry of a search; a search whose drive has had its medium changed is over.
int TakeNext(std::uint64_t id, FindData& found) {
  auto& searches = K().searches;
  const auto it = searches.find(id);
  if (it == searches.end()) return kNoMoreFiles;
  Search& search = it->second;
  if (search.next >= search.found.size() || drives::DriveAt(search.drive).changeKey != search.changeKey) {
    searches.erase(it);
    return kNoMoreFiles;
  }
  found = search.found[search.next++];
  found.search = id;
  if (search.next >= search.found.size()) searches.erase(it);
  return kOk;
}

}  // namespace

// A search that found one entry is over once FindFirst hands it out: it is not kept, and
// FindNext answers as after the last entry of any search.
int FindFirst(const std::string& pattern, std::uint8_t attributeMask, FindData& found) {
  std::uint64_t id = 0;
  std::optional<FindData> only;
  const auto keep = [&](Search& search) {
    if (search.found.size() == 1) {
      only = std::move(search.found.front());
      id = K().nextSearch++;
    } else {
      id = RememberSearch(std::move(search));
    }
  };
  const int result = OnPath(pattern, false, [&](DriveMedium& medium, int drive, const std::string& rest) -> int {
    const std::size_t cut = rest.find_last_of("\\/");
    const std::string dirPart = cut == std::string::npos ? std::string() : rest.substr(0, cut + 1);
    const std::string namePattern = cut == std::string::npos ? rest : rest.substr(cut + 1);
    Search search;
    search.drive = drive;
    search.changeKey = drives::DriveAt(drive).changeKey;
    Located dir;
    // One 8.3 name is looked up at once: its look tells as well whether the directory is
    // there (a directory on the way missing, or no directory, is "path not found").
    if (const int error = FindOneName(medium, drive, dirPart, namePattern, attributeMask, search); error != kNotOneName) {
      if (error != kOk) return error;
      if (search.found.empty()) return kFileNotFound;
      keep(search);
      return kOk;
    }
    if (const int error = Locate(medium, drive, dirPart.empty() ? std::string(".") : dirPart + ".", dir)) return error;
    if (!dir.exists) return kPathNotFound;
    if (!namePattern.empty()) {
      if (!dir.info.directory) return kPathNotFound;
      if (const int error = Collect(medium, dir, namePattern, attributeMask, search)) return error;
    }
    if (search.found.empty()) return kFileNotFound;
    keep(search);
    return kOk;
  });
  if (result != kOk) return result;
  if (only) {
    found = std::move(*only);
    found.search = id;
    return kOk;
  }
  return Finish(TakeNext(id, found));
}

int FindNext(FindData& found) { return Finish(TakeNext(found.search, found)); }

int WalkDirectory(const std::string& path, const std::string& pattern, std::vector<std::string>& subdirectories,
                  std::vector<FindData>& matches) {
  return OnPath(path, false, [&](DriveMedium& medium, int drive, const std::string& rest) -> int {
    subdirectories.clear();
    matches.clear();
    // The medium answers a path that is no directory itself: a walk goes down a directory
    // at a time, and a look-up of every directory on the way before each read would cost
    // as much as the read.
    Located where;
    if (const int error = ParseDosPath(drive, rest, where)) return error;
    if (!where.leafValid) return kPathNotFound;
    const EntryForm form = ToEntryForm(pattern);
    const auto wanted = [&](std::string_view name) { return !pattern.empty() && EntryFormMatches(form, name); };
    std::vector<drives::ListedEntry> files;
    const int error = medium.Walk(where.Path(), wanted, subdirectories, files);
    if (error == kFileNotFound) return kPathNotFound;
    if (error) return error;
    matches.reserve(files.size());
    for (drives::ListedEntry& file : files) matches.push_back(ToFindData(file.info, std::move(file.name)));
    return kOk;
  });
}

}  // namespace platform::kernel
