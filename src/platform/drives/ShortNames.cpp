#include "platform/drives/ShortNames.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/Cp437.h"

namespace platform::drives {

namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;
constexpr char32_t kBadCodePoint = 0xFFFD;

// The code point at text[i] and its length in bytes; a malformed sequence (an overlong
// form, a surrogate, past U+10FFFF) gives one kBadCodePoint for its first byte.
char32_t DecodeAt(std::string_view text, std::size_t i, std::size_t& length) {
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};  // by length
  const auto byte = static_cast<unsigned char>(text[i]);
  length = 1;
  if (byte < 0x80) return byte;
  std::size_t need = 0;
  char32_t cp = 0;
  if ((byte & 0xE0) == 0xC0) {
    need = 2, cp = byte & 0x1F;
  } else if ((byte & 0xF0) == 0xE0) {
    need = 3, cp = byte & 0x0F;
  } else if ((byte & 0xF8) == 0xF0) {
    need = 4, cp = byte & 0x07;
  } else {
    return kBadCodePoint;
  }
  if (i + need > text.size()) return kBadCodePoint;
  for (std::size_t k = 1; k < need; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return kBadCodePoint;
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < kSmallest[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kBadCodePoint;
  length = need;
  return cp;
}

// Calls visit with each code point of text (UTF-8) until it answers false.
template <typename Visit>
void ForEachCodePoint(std::string_view text, Visit visit) {
  for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
    if (!visit(DecodeAt(text, i, length))) return;
  }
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
  // The table has 38 entries, so byte 0xA5 (index 37) is the last one looked up and 0xA6 falls
  // through unchanged.
  if (b >= kFirstCasedByte && b - kFirstCasedByte < static_cast<int>(sizeof kUpperCp437)) return kUpperCp437[b - kFirstCasedByte];
  return b;
}

// Expects a byte already upper-cased: small letters are refused, and so are the blank and the dot,
// which callers must deal with themselves. Bytes from 0x80 up all pass.
bool AllowedByte(std::uint8_t b) {
  if (b >= 0x80) return true;
  if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) return true;
  static constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";
  return kPunctuation.find(static_cast<char>(b)) != std::string_view::npos;
}

// The code page 437 byte of a code point in capitals, or 0 when DOS has none for it.
std::uint8_t DosByteOf(char32_t cp) {
  if (cp < 0x20) return 0;
  // Upper-casing comes before the check because AllowedByte refuses small letters. Zero serves as
  // the "no such byte" answer throughout, so it can never be a character of a name.
  const std::uint8_t b = UpperCp437(UnicodeToCp437(cp, 0));
  return (b != 0 && AllowedByte(b)) ? b : 0;
}

// The answers for ASCII worked out once, so that a plain name costs one array read a character.
// 'a' gives 'A', while the blank and the dot give 0.
struct AsciiDosBytes {
  std::uint8_t bytes[0x80];
  AsciiDosBytes() {
    for (char32_t c = 0; c < 0x80; ++c) bytes[c] = DosByteOf(c);
  }
};
const AsciiDosBytes kAsciiDosBytes;

std::uint8_t DosByte(char32_t cp) { return cp < 0x80 ? kAsciiDosBytes.bytes[cp] : DosByteOf(cp); }

// A short name being made: at most 8 + 1 + 3 bytes, no heap.
struct ShortText {
  char bytes[kBaseLength + 1 + kExtensionLength];
  std::size_t size = 0;
  // Does not check for room; each caller keeps within the 12 bytes by its own limits.
  void Push(char c) { bytes[size++] = c; }
  std::string_view View() const { return {bytes, size}; }
};

// The tail of an alias: "~" and the number in decimal up to kLargestDecimalTail;
// past that in base 36 (digits and capitals), which keeps every 32-bit number within 7.
constexpr std::uint32_t kLargestDecimalTail = 999'999;
constexpr std::string_view kTailDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The tail's characters, "~" first; answers their number.
std::size_t Tail(std::uint32_t number, char (&out)[8]) {
  char digits[8];
  std::size_t count = 0;
  if (number <= kLargestDecimalTail) {
    // A do loop, so that number 0 still yields one digit, "~0".
    do digits[count++] = static_cast<char>('0' + number % 10); while ((number /= 10) > 0);
  } else {
    // 1000000 becomes "LFLS", and the largest 32-bit number takes seven digits, which with the "~"
    // exactly fills the eight characters of out.
    for (; number > 0; number /= kTailDigits.size()) digits[count++] = kTailDigits[number % kTailDigits.size()];
  }
  out[0] = '~';
  // The digits were produced lowest first, so they are copied out in reverse.
  for (std::size_t i = 0; i < count; ++i) out[1 + i] = digits[count - 1 - i];
  return count + 1;
}

void MakeAlias(std::string_view base, std::uint32_t number, std::string_view extension, ShortText& name) {
  char tail[8];
  const std::size_t tailLength = Tail(number, tail);
  name.size = 0;
  // The base gives way to the tail: LONGNAME with 12 has a three-character tail, keeps five
  // letters and becomes LONGN~12. An eight-character tail leaves no base at all. The inner min
  // keeps the unsigned subtraction from going below zero.
  const std::size_t kept = std::min(base.size(), kBaseLength - std::min(tailLength, kBaseLength));
  for (std::size_t i = 0; i < kept; ++i) name.Push(base[i]);
  for (std::size_t i = 0; i < tailLength; ++i) name.Push(tail[i]);
  if (!extension.empty()) {
    name.Push('.');
    // AliasWithTail passes strings of any length, so the cut to three is what keeps the name
    // within its buffer: 8 + 1 + 3.
    for (std::size_t i = 0; i < std::min(extension.size(), kExtensionLength); ++i) name.Push(extension[i]);
  }
}

// The short name of a host name that is valid 8.3 once upper-cased.
bool PlainShort(std::string_view hostName, ShortText& out) {
  // A code point takes at most four bytes in UTF-8, so more than 48 bytes cannot make 12
  // characters and need no decoding.
  if (hostName.empty() || hostName.size() > 4 * (kBaseLength + 1 + kExtensionLength)) return false;
  out.size = 0;
  std::size_t dot = std::string_view::npos;
  bool good = true, first = true;
  ForEachCodePoint(hostName, [&](char32_t cp) {
    const bool atStart = first;
    first = false;
    if (cp == '.') {
      // Assigning and returning false in one step both records the failure and stops
      // ForEachCodePoint.
      if (dot != std::string_view::npos || atStart) return good = false;
      if (out.size > kBaseLength) return good = false;
      dot = out.size;
      out.Push('.');
      return true;
    }
    const std::uint8_t b = DosByte(cp);
    if (b == 0 || out.size == sizeof out.bytes) return good = false;
    // Before the dot the limit is eight characters, after it three. For readme.text the dot is at
    // 6 and ten bytes are held at the last "t", so 10 - 6 - 1 = 3 and the name is refused.
    if (dot == std::string_view::npos ? out.size >= kBaseLength : out.size - dot - 1 >= kExtensionLength) return good = false;
    out.Push(static_cast<char>(b));
    return true;
  });
  if (!good) return false;
  const std::size_t baseLength = dot == std::string_view::npos ? out.size : dot;
  if (baseLength == 0) return false;
  // A dot with nothing after it is refused, so "foo." needs an alias; Parts then gives it the base
  // FOO and no extension.
  return dot == std::string_view::npos || out.size - dot - 1 > 0;
}

// The alias base and extension of a host name, each in its fixed buffer.
void Parts(std::string_view hostName, ShortText& base, ShortText& extension) {
  std::size_t start = 0;
  while (start < hostName.size() && hostName[start] == '.') ++start;
  hostName.remove_prefix(start);
  // The last dot splits the name, and earlier dots are dropped from the base: archive.tar.gz gives
  // ARCHIVET and GZ.
  const std::size_t lastDot = hostName.rfind('.');
  auto convert = [](std::string_view part, std::size_t limit, ShortText& out) {
    out.size = 0;
    ForEachCodePoint(part, [&](char32_t cp) {
      // Tested before anything is pushed, so the rest of a long name is not decoded once the
      // buffer has its share.
      if (out.size == limit) return false;
      if (cp == ' ' || cp == '.') return true;
      const std::uint8_t b = DosByte(cp);
      out.Push(b ? static_cast<char>(b) : '_');
      return true;
    });
  };
  if (lastDot == std::string_view::npos) {
    convert(hostName, kBaseLength, base);
    extension.size = 0;
  } else {
    convert(hostName.substr(0, lastDot), kBaseLength, base);
    convert(hostName.substr(lastDot + 1), kExtensionLength, extension);
  }
  // A name of only dots or blanks still needs a base, so it becomes "_" and its first alias "_~1".
  if (base.size == 0) base.Push('_');
}

}  // namespace

std::string AliasWithTail(const std::string& base, std::uint32_t number, const std::string& extension) {
  ShortText name;
  MakeAlias(base, number, extension, name);
  return std::string(name.View());
}

std::uint8_t UpperDosByte(std::uint8_t cp437) { return UpperCp437(cp437); }

std::string UpperDosName(std::string_view cp437) {
  std::string out(cp437);
  for (char& c : out) c = static_cast<char>(UpperCp437(static_cast<std::uint8_t>(c)));
  return out;
}

bool NormalizeDosName(std::string_view cp437, std::string& normalized) {
  std::string name = UpperDosName(cp437);
  // One trailing dot is forgiven: "README." becomes README, but "README.." keeps one dot and fails
  // on its empty extension.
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
  // Written only on success; after a false answer the caller's string is as it was.
  normalized = std::move(name);
  return true;
}

bool PlainShortName(std::string_view hostName, std::string& shortName) {
  ShortText out;
  if (!PlainShort(hostName, out)) return false;
  shortName.assign(out.View());
  return true;
}

void AliasParts(std::string_view hostName, std::string& base, std::string& extension) {
  ShortText b, e;
  Parts(hostName, b, e);
  base.assign(b.View());
  extension.assign(e.View());
}

std::string HostNameForDosName(std::string_view cp437) { return Cp437ToUtf8(UpperDosName(cp437)); }

void NameList::Add(std::string_view name, bool directory) {
  // The offset is taken before the append. Offsets are kept instead of pointers because bytes_ may
  // move as it grows.
  items_.push_back(Item{static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(name.size()), directory});
  bytes_.append(name);
}

namespace {

// The smallest block Store opens by itself, so that names added one at a time share blocks.
constexpr std::size_t kArenaBlock = 512;

}  // namespace

// Does nothing when the current block has room. Otherwise a new block becomes current and the rest
// of the old one is left unused; earlier blocks stay, so views already given out remain valid.
void NameArena::Reserve(std::size_t bytes) {
  if (bytes <= left_) return;
  blocks_.push_back(std::make_unique<char[]>(bytes));
  free_ = blocks_.back().get();
  left_ = bytes;
}

std::string_view NameArena::Store(std::string_view text) {
  if (text.size() > left_) Reserve(std::max(text.size(), kArenaBlock));
  if (!text.empty()) std::memcpy(free_, text.data(), text.size());
  const std::string_view stored(free_, text.size());
  free_ += text.size();
  left_ -= text.size();
  return stored;
}

void NameArena::Clear() {
  blocks_.clear();
  free_ = nullptr;
  left_ = 0;
}

namespace {

constexpr std::uint32_t kErased = 0xFFFFFFFFu;
constexpr std::uint32_t kMissing = 0xFFFFFFFFu;
constexpr std::size_t kSmallestIndex = 16;

std::uint64_t Hash(std::string_view key) {
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
  for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  // Folds the high bits into the low ones, since the indexes pick a slot from the low bits alone.
  return hash ^ (hash >> 29);
}

// A power of two, because slots are picked with a mask, and at least twice the entries: 8 entries
// get 16 slots, 9 get 32.
std::size_t IndexSizeFor(std::size_t entries) {
  std::size_t size = kSmallestIndex;
  while (size < entries * 2) size *= 2;
  return size;
}

}  // namespace

std::string_view DirectoryView::KeyOf(std::uint32_t index, bool byHost) const {
  return byHost ? entries_[index].host : entries_[index].shortName;
}

// Linear probing from the key's own slot. The loop has no counter: it ends because the indexes are
// kept at most half used, so an empty slot is always met.
std::uint32_t DirectoryView::Lookup(const Index& index, std::string_view key, bool byHost) const {
  if (index.slots.empty()) return kMissing;
  const std::size_t mask = index.slots.size() - 1;
  for (std::size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = index.slots[slot];
    if (held == 0) return kMissing;
    // An erased slot is stepped over, not taken as the end, since the key may have been placed
    // beyond it. The test must come before KeyOf, because the marker is no entry number.
    if (held != kErased && KeyOf(held - 1, byHost) == key) return held - 1;
  }
}

// Puts entry into index, which has room for it (Build sizes the indexes for the whole read,
// Insert grows them first).
void DirectoryView::IndexEntry(Index& index, std::uint32_t entry, bool byHost) {
  // Does not look for an equal key, so callers must know it is absent. The entry must already hold
  // its name, as the hash is taken from it.
  const std::size_t mask = index.slots.size() - 1;
  std::size_t slot = Hash(KeyOf(entry, byHost)) & mask;
  while (index.slots[slot] != 0 && index.slots[slot] != kErased) slot = (slot + 1) & mask;
  // Filling an erased slot leaves the count alone, since that slot was counted when first used.
  if (index.slots[slot] == 0) ++index.used;
  index.slots[slot] = entry + 1;
}

void DirectoryView::Unindex(Index& index, std::string_view key, bool byHost) {
  if (index.slots.empty()) return;
  const std::size_t mask = index.slots.size() - 1;
  for (std::size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = index.slots[slot];
    if (held == 0) return;
    if (held != kErased && KeyOf(held - 1, byHost) == key) {
      // Marked, not emptied: a zero here would end the search for keys that were pushed past this
      // slot. The used count does not drop, so erased slots still bring on a Reindex in time.
      index.slots[slot] = kErased;
      return;
    }
  }
}

// Both indexes afresh, sized for the live entries and half as many again: a run of adds
// and removes (each leaves an erased slot) then reindexes once in a run of that length,
// never at every add.
void DirectoryView::Reindex() {
  const std::size_t size = IndexSizeFor(live_ + 1 + live_ / 2);
  for (Index* index : {&byHost_, &byShort_}) {
    index->slots.assign(size, 0);
    index->used = 0;
  }
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    if (!entry.live) continue;
    for (const bool byHost : {true, false}) {
      Index& index = byHost ? byHost_ : byShort_;
      if (!byHost && entry.shortName.empty()) continue;
      const std::size_t mask = index.slots.size() - 1;
      std::size_t slot = Hash(KeyOf(i, byHost)) & mask;
      while (index.slots[slot] != 0) slot = (slot + 1) & mask;
      index.slots[slot] = i + 1;
      ++index.used;
    }
  }
}

void DirectoryView::Refresh(const std::vector<std::string>& hostNames) {
  NameList names;
  for (const std::string& name : hostNames) names.Add(name, false);
  Refresh(names);
}

void DirectoryView::Refresh(const NameList& names) {
  if (built_)
    Merge(names);
  else
    Build(names);
}

namespace {

// The positions of names in byte-wise order of the names.
std::vector<std::uint32_t> SortedOrder(const NameList& names, std::vector<std::uint32_t> order) {
  // Bytes compare as unsigned, so capitals sort before small letters and README.TXT comes before
  // readme.txt.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return names.Name(a) < names.Name(b); });
  return order;
}

}  // namespace

void DirectoryView::Build(const NameList& names) {
  built_ = true;
  entries_.clear();
  arena_.Clear();
  live_ = 0;
  const std::size_t count = names.size();
  std::vector<std::uint32_t> order(count);
  for (std::uint32_t i = 0; i < count; ++i) order[i] = i;
  order = SortedOrder(names, std::move(order));
  entries_.reserve(count);
  // Room in one block for every host name and one full short name each; Store opens another block
  // if case twins use more.
  arena_.Reserve(names.bytes() + count * sizeof(ShortText::bytes));
  live_ = count;
  byHost_.slots.assign(IndexSizeFor(count + 1), 0);
  byShort_.slots.assign(IndexSizeFor(count + 1), 0);
  byHost_.used = byShort_.used = 0;
  // Plain names first: of case-only twins the one already in capitals wins, else the
  // first in byte order.
  ShortText plain;
  // The first pass gives out plain names only. Entry i is the i-th name in sorted order, so i
  // serves both order and entries_.
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string_view host = arena_.Store(names.Name(order[i]));
    entries_.push_back(Entry{host, {}, false, true, names.Directory(order[i])});
    IndexEntry(byHost_, i, true);
    if (!PlainShort(host, plain)) continue;
    const std::string_view shortName = arena_.Store(plain.View());
    const std::uint32_t holder = Lookup(byShort_, shortName, false);
    if (holder == kMissing) {
      entries_[i].shortName = shortName;
      IndexEntry(byShort_, i, false);
    } else if (host == HostNameForDosName(shortName)) {
      // Must run before the holder's short name is cleared, because Unindex compares the key
      // through the entry. The holder is left without a short name and gets an alias in the second
      // pass.
      Unindex(byShort_, shortName, false);
      entries_[holder].shortName = {};
      entries_[i].shortName = shortName;
      IndexEntry(byShort_, i, false);
    }
  }
  // Aliases wait until all plain names are placed, so a file really called LONGNA~1.TXT keeps that
  // name and a long one moves on to ~2. Each alias is indexed at once so that the next search sees
  // it.
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!entries_[i].shortName.empty()) continue;
    entries_[i].shortName = NextAlias(entries_[i].host);
    entries_[i].alias = true;
    IndexEntry(byShort_, i, false);
  }
}

// A later read: names that are gone leave (their aliases retired), new names come in in
// byte-wise order, those valid 8.3 first as a first read takes them, survivors keep their
// short names and take the kind the read saw.
void DirectoryView::Merge(const NameList& names) {
  std::vector<std::uint8_t> seen(entries_.size(), 0);
  std::vector<std::uint32_t> fresh;
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    const std::uint32_t index = Lookup(byHost_, names.Name(i), true);
    if (index == kMissing) {
      fresh.push_back(i);
      continue;
    }
    seen[index] = 1;
    entries_[index].directory = names.Directory(i);
  }
  for (std::uint32_t i = 0; i < seen.size(); ++i)
    if (entries_[i].live && !seen[i]) RemoveAt(i);
  fresh = SortedOrder(names, std::move(fresh));
  ShortText plain;
  for (const bool plainPass : {true, false})
    for (const std::uint32_t i : fresh)
      if (PlainShort(names.Name(i), plain) == plainPass) Add(names.Name(i), names.Directory(i));
  CompactIfSparse();
}

bool DirectoryView::Taken(std::string_view name) const {
  // Retired aliases count as taken, for plain names too. The empty test avoids making a string
  // when nothing has been retired.
  return Lookup(byShort_, name, false) != kMissing || (!retired_.empty() && retired_.count(std::string(name)));
}

namespace {

// Names hold no zero bytes, so a base and an extension padded with zeros stay apart.
std::size_t TailSlotOf(std::uint64_t base, std::uint32_t extension, std::size_t mask) {
  return static_cast<std::size_t>(((base ^ (std::uint64_t{extension} << 40)) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

// The next tail number to try for an alias base and extension (1 for a new one).
std::uint32_t& DirectoryView::NextTail(std::string_view base, std::string_view extension) {
  std::uint64_t packedBase = 0;
  std::uint32_t packedExtension = 0;
  std::memcpy(&packedBase, base.data(), std::min(base.size(), sizeof packedBase));
  std::memcpy(&packedExtension, extension.data(), std::min(extension.size(), sizeof packedExtension));
  // Grows before the search, keeping the table at most half full so that probing meets an empty
  // slot. It starts at 16 slots; once 8 are used, the next call doubles it.
  if ((tailsUsed_ + 1) * 2 > tails_.size()) {
    std::vector<TailSlot> old = std::move(tails_);
    tails_.assign(std::max(kSmallestIndex, old.size() * 2), TailSlot{});
    for (const TailSlot& slot : old) {
      if (slot.next == 0) continue;
      std::size_t at = TailSlotOf(slot.base, slot.extension, tails_.size() - 1);
      while (tails_[at].next != 0) at = (at + 1) & (tails_.size() - 1);
      tails_[at] = slot;
    }
  }
  const std::size_t mask = tails_.size() - 1;
  for (std::size_t at = TailSlotOf(packedBase, packedExtension, mask);; at = (at + 1) & mask) {
    TailSlot& slot = tails_[at];
    if (slot.next == 0) {
      // Numbers start at 1 and only go up, so 0 can mark an empty slot.
      slot = TailSlot{packedBase, packedExtension, 1};
      ++tailsUsed_;
      return slot.next;
    }
    if (slot.base == packedBase && slot.extension == packedExtension) return slot.next;
  }
}

std::string_view DirectoryView::NextAlias(std::string_view hostName) {
  ShortText base, extension, name;
  Parts(hostName, base, extension);
  // The reference points into tails_ and lasts until the next NextTail call, which may move the
  // table; nothing below calls it.
  std::uint32_t& next = NextTail(base.View(), extension.View());
  MakeAlias(base.View(), next, extension.View(), name);
  while (Taken(name.View())) MakeAlias(base.View(), ++next, extension.View(), name);
  // Leaves the counter past the number handed out, so the next name with this base does not try
  // the used ones again.
  ++next;
  return arena_.Store(name.View());
}

void DirectoryView::Insert(std::string_view host, std::string_view shortName, bool alias, bool directory) {
  // Grows before the entry joins entries_, because Reindex takes in every live entry and would
  // otherwise index this one twice. Both views must already point into the arena, and neither name
  // may be in the table.
  if ((byHost_.used + 1) * 2 > byHost_.slots.size() || (byShort_.used + 1) * 2 > byShort_.slots.size()) Reindex();
  const auto index = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back(Entry{host, shortName, alias, true, directory});
  ++live_;
  IndexEntry(byHost_, index, true);
  IndexEntry(byShort_, index, false);
}

std::string_view DirectoryView::Add(std::string_view hostName, bool directory) {
  built_ = true;
  if (const Entry* existing = FindHost(hostName)) return existing->shortName;
  const std::string_view host = arena_.Store(hostName);
  // A name made as DOS types it (its short name in capitals) is shown as itself whenever no
  // live entry holds it, even where it was once the alias of a file that has gone.
  ShortText plain;
  const bool free = PlainShort(host, plain) &&
                    (!Taken(plain.View()) || (Lookup(byShort_, plain.View(), false) == kMissing &&
                                              host == HostNameForDosName(plain.View())));
  if (free) {
    Insert(host, arena_.Store(plain.View()), false, directory);
  } else {
    Insert(host, NextAlias(host), true, directory);
  }
  return entries_.back().shortName;
}

// Only marks the entry as gone, so other entry numbers hold and Merge can go on looping over them.
// Names leave the indexes while the entry still has its text, and a retired alias is copied
// because compaction drops the arena's old blocks.
void DirectoryView::RemoveAt(std::uint32_t index) {
  Entry& entry = entries_[index];
  Unindex(byShort_, entry.shortName, false);
  Unindex(byHost_, entry.host, true);
  if (entry.alias) retired_.emplace(entry.shortName);
  entry.live = false;
  --live_;
}

void DirectoryView::Remove(std::string_view hostName) {
  const std::uint32_t index = Lookup(byHost_, hostName, true);
  if (index == kMissing) return;
  RemoveAt(index);
  CompactIfSparse();
}

// Drops the entries that left once they outnumber the live ones, and moves the names of
// those that stay into a fresh arena.
void DirectoryView::CompactIfSparse() {
  constexpr std::size_t kMinimumDead = 64;
  // With 10 live entries it waits for 64 dead ones, with 100 live for 100, so the cost of copying
  // is spread over many removals.
  if (entries_.size() - live_ < std::max(kMinimumDead, live_)) return;
  std::size_t bytes = 0;
  for (const Entry& entry : entries_)
    if (entry.live) bytes += entry.host.size() + entry.shortName.size();
  NameArena arena;
  arena.Reserve(std::max<std::size_t>(bytes, 1));
  std::vector<Entry> kept;
  kept.reserve(live_);
  for (const Entry& entry : entries_) {
    if (!entry.live) continue;
    kept.push_back(entry);
    // Copied while the old arena still exists; arena_ is replaced only after every live name has
    // moved.
    kept.back().host = arena.Store(entry.host);
    kept.back().shortName = arena.Store(entry.shortName);
  }
  entries_ = std::move(kept);
  arena_ = std::move(arena);
  // Entries have new numbers now, so every slot in both indexes is stale until this runs.
  Reindex();
}

const DirectoryView::Entry* DirectoryView::FindShort(std::string_view shortName) const {
  const std::uint32_t index = Lookup(byShort_, shortName, false);
  return index == kMissing ? nullptr : &entries_[index];
}

// Compares exact bytes, so readme.txt and README.TXT are different host names here.
const DirectoryView::Entry* DirectoryView::FindHost(std::string_view hostName) const {
  const std::uint32_t index = Lookup(byHost_, hostName, true);
  return index == kMissing ? nullptr : &entries_[index];
}

}  // namespace platform::drives
