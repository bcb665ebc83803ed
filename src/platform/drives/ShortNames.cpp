#include "platform/drives/ShortNames.h"

#include <algorithm>

#include "platform/pc/Cp437.h"

namespace platform::drives {

namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;
constexpr char32_t kBadCodePoint = 0xFFFD;

// Decodes UTF-8; a malformed sequence gives one kBadCodePoint per byte.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t cp = 0;
    if (byte < 0x80) {
      length = 1, cp = byte;
    } else if ((byte & 0xE0) == 0xC0) {
      length = 2, cp = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      length = 3, cp = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      length = 4, cp = byte & 0x07;
    }
    bool good = length > 0 && i + length <= text.size();
    for (int k = 1; good && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) good = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!good) {
      out += kBadCodePoint;
      ++i;
      continue;
    }
    out += cp;
    i += length;
  }
  return out;
}

// DOS's upper-case table for code page 437, bytes 128-165: the accented small letters
// become their capital where the code page has one (é -> É, ñ -> Ñ) and the plain capital
// where it has none (â -> A, ï -> I, ÿ -> Y); bytes past 165 have no case.
constexpr std::uint8_t kFirstCasedByte = 0x80;
constexpr std::uint8_t kUpperCp437[] = {
    0x80, 0x9A, 0x90, 'A',  0x8E, 'A',  0x8F, 0x80, 'E',  'E',  'E',  'I',  'I',  'I',  0x8E, 0x8F,  // 80-8F
    0x90, 0x92, 0x92, 'O',  0x99, 'O',  'U',  'U',  'Y',  0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,  // 90-9F
    'A',  'I',  'O',  'U',  0xA5, 0xA5,                                                            // A0-A5
};

std::uint8_t UpperCp437(std::uint8_t b) {
  if (b >= 'a' && b <= 'z') return static_cast<std::uint8_t>(b - 'a' + 'A');
  if (b >= kFirstCasedByte && b - kFirstCasedByte < static_cast<int>(sizeof kUpperCp437)) return kUpperCp437[b - kFirstCasedByte];
  return b;
}

bool AllowedByte(std::uint8_t b) {
  if (b >= 0x80) return true;
  if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) return true;
  static constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";
  return kPunctuation.find(static_cast<char>(b)) != std::string_view::npos;
}

// The code page 437 byte of a code point in capitals, or 0 when DOS has none for it.
std::uint8_t DosByte(char32_t cp) {
  if (cp < 0x20) return 0;
  const std::uint8_t b = UpperCp437(UnicodeToCp437(cp, 0));
  return (b != 0 && AllowedByte(b)) ? b : 0;
}

// The tail of an alias: "~" and the number in decimal up to kLongestDecimalTail digits;
// past that in base 36 (digits and capitals), which keeps every 32-bit number within 7.
constexpr std::size_t kLongestDecimalTail = 6;
constexpr std::string_view kTailDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string Tail(std::uint32_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() > kLongestDecimalTail) {
    digits.clear();
    for (; number > 0; number /= kTailDigits.size()) digits.insert(digits.begin(), kTailDigits[number % kTailDigits.size()]);
  }
  return "~" + digits;
}

}  // namespace

std::string AliasWithTail(const std::string& base, std::uint32_t number, const std::string& extension) {
  const std::string tail = Tail(number);
  std::string name = base.substr(0, kBaseLength - std::min(tail.size(), kBaseLength));
  name += tail;
  if (!extension.empty()) {
    name += '.';
    name += extension.substr(0, kExtensionLength);
  }
  return name;
}


std::uint8_t UpperDosByte(std::uint8_t cp437) { return UpperCp437(cp437); }

std::string UpperDosName(std::string_view cp437) {
  std::string out(cp437);
  for (char& c : out) c = static_cast<char>(UpperCp437(static_cast<std::uint8_t>(c)));
  return out;
}

bool NormalizeDosName(std::string_view cp437, std::string& normalized) {
  std::string name = UpperDosName(cp437);
  if (!name.empty() && name.back() == '.' && name != "." && name != "..") name.pop_back();
  const std::size_t dot = name.find('.');
  const std::size_t baseLength = dot == std::string::npos ? name.size() : dot;
  if (baseLength == 0 || baseLength > kBaseLength) return false;
  if (dot != std::string::npos) {
    const std::size_t extensionLength = name.size() - dot - 1;
    if (extensionLength == 0 || extensionLength > kExtensionLength) return false;
    if (name.find('.', dot + 1) != std::string::npos) return false;
  }
  for (std::size_t i = 0; i < name.size(); ++i)
    if (i != dot && !AllowedByte(static_cast<std::uint8_t>(name[i]))) return false;
  normalized = std::move(name);
  return true;
}

bool PlainShortName(std::string_view hostName, std::string& shortName) {
  if (hostName.empty() || hostName.size() > 4 * (kBaseLength + 1 + kExtensionLength)) return false;
  const std::u32string cps = DecodeUtf8(hostName);
  std::string out;
  std::size_t dot = std::string::npos;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    if (cps[i] == '.') {
      if (dot != std::string::npos || i == 0) return false;
      dot = out.size();
      out += '.';
      continue;
    }
    const std::uint8_t b = DosByte(cps[i]);
    if (b == 0) return false;
    out += static_cast<char>(b);
  }
  const std::size_t baseLength = dot == std::string::npos ? out.size() : dot;
  if (baseLength == 0 || baseLength > kBaseLength) return false;
  if (dot != std::string::npos && (out.size() - dot - 1 == 0 || out.size() - dot - 1 > kExtensionLength))
    return false;
  shortName = std::move(out);
  return true;
}

void AliasParts(std::string_view hostName, std::string& base, std::string& extension) {
  std::u32string cps = DecodeUtf8(hostName);
  std::size_t start = 0;
  while (start < cps.size() && cps[start] == '.') ++start;
  cps.erase(0, start);
  const std::size_t lastDot = cps.rfind(U'.');
  auto convert = [](std::u32string_view part, std::size_t limit) {
    std::string out;
    for (char32_t cp : part) {
      if (out.size() == limit) break;
      if (cp == ' ' || cp == '.') continue;
      const std::uint8_t b = DosByte(cp);
      out += b ? static_cast<char>(b) : '_';
    }
    return out;
  };
  const std::u32string_view all = cps;
  if (lastDot == std::u32string::npos) {
    base = convert(all, kBaseLength);
    extension.clear();
  } else {
    base = convert(all.substr(0, lastDot), kBaseLength);
    extension = convert(all.substr(lastDot + 1), kExtensionLength);
  }
  if (base.empty()) base.assign(1, '_');
}

std::string HostNameForDosName(std::string_view cp437) { return Cp437ToUtf8(UpperDosName(cp437)); }

void DirectoryView::Refresh(std::vector<std::string> hostNames) {
  std::sort(hostNames.begin(), hostNames.end());
  if (!built_) {
    Build(std::move(hostNames));
    return;
  }
  std::vector<std::string> gone;
  for (const Entry& entry : entries_)
    if (entry.live && !std::binary_search(hostNames.begin(), hostNames.end(), entry.host)) gone.push_back(entry.host);
  for (const std::string& host : gone) Remove(host);
  for (const std::string& host : hostNames)
    if (!byHost_.count(host)) Add(host);
}

void DirectoryView::Build(std::vector<std::string> sortedNames) {
  built_ = true;
  entries_.clear();
  byHost_.clear();
  byShort_.clear();
  // Plain names first: of case-only twins the one already in capitals wins, else the
  // first in byte order.
  std::vector<std::string> plain(sortedNames.size());
  std::unordered_map<std::string, std::size_t> holder;
  holder.reserve(sortedNames.size());
  byHost_.reserve(sortedNames.size());
  byShort_.reserve(sortedNames.size());
  for (std::size_t i = 0; i < sortedNames.size(); ++i) {
    if (!PlainShortName(sortedNames[i], plain[i])) continue;
    auto [it, inserted] = holder.emplace(plain[i], i);
    if (!inserted && sortedNames[i] == HostNameForDosName(plain[i])) it->second = i;
  }
  entries_.resize(sortedNames.size());
  for (std::size_t i = 0; i < sortedNames.size(); ++i) {
    if (!plain[i].empty() && holder[plain[i]] == i) {
      byShort_.emplace(plain[i], i);
      entries_[i].shortName = std::move(plain[i]);
    }
    byHost_.emplace(sortedNames[i], i);
    entries_[i].host = std::move(sortedNames[i]);
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].shortName.empty()) continue;
    entries_[i].shortName = NextAlias(entries_[i].host);
    entries_[i].alias = true;
    byShort_.emplace(entries_[i].shortName, i);
  }
}

bool DirectoryView::Taken(const std::string& name) const { return byShort_.count(name) || retired_.count(name); }

std::string DirectoryView::NextAlias(std::string_view hostName) {
  std::string base, extension;
  AliasParts(hostName, base, extension);
  std::string key = base;
  key += '.';
  key += extension;
  std::uint32_t& next = nextTail_[key];
  if (next == 0) next = 1;
  std::string name = AliasWithTail(base, next, extension);
  while (Taken(name)) name = AliasWithTail(base, ++next, extension);
  ++next;
  return name;
}

void DirectoryView::Insert(std::string host, std::string shortName, bool alias) {
  const std::size_t index = entries_.size();
  byHost_.emplace(host, index);
  byShort_.emplace(shortName, index);
  entries_.push_back(Entry{std::move(host), std::move(shortName), alias, true});
}

const std::string& DirectoryView::Add(const std::string& hostName) {
  built_ = true;
  if (const Entry* existing = FindHost(hostName)) return existing->shortName;
  std::string shortName;
  if (PlainShortName(hostName, shortName) && !Taken(shortName)) {
    Insert(hostName, std::move(shortName), false);
  } else {
    Insert(hostName, NextAlias(hostName), true);
  }
  return entries_.back().shortName;
}

void DirectoryView::Remove(const std::string& hostName) {
  const auto it = byHost_.find(hostName);
  if (it == byHost_.end()) return;
  Entry& entry = entries_[it->second];
  byShort_.erase(entry.shortName);
  if (entry.alias) retired_.insert(entry.shortName);
  entry.live = false;
  byHost_.erase(it);
  CompactIfSparse();
}

void DirectoryView::CompactIfSparse() {
  constexpr std::size_t kMinimumDead = 64;
  if (entries_.size() - byHost_.size() < std::max(kMinimumDead, byHost_.size())) return;
  std::vector<Entry> kept;
  kept.reserve(byHost_.size());
  for (Entry& entry : entries_)
    if (entry.live) kept.push_back(std::move(entry));
  entries_ = std::move(kept);
  byHost_.clear();
  byShort_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    byHost_.emplace(entries_[i].host, i);
    byShort_.emplace(entries_[i].shortName, i);
  }
}

const DirectoryView::Entry* DirectoryView::FindShort(std::string_view shortName) const {
  const auto it = byShort_.find(std::string(shortName));
  return it == byShort_.end() ? nullptr : &entries_[it->second];
}

const DirectoryView::Entry* DirectoryView::FindHost(std::string_view hostName) const {
  const auto it = byHost_.find(std::string(hostName));
  return it == byHost_.end() ? nullptr : &entries_[it->second];
}

}  // namespace platform::drives
