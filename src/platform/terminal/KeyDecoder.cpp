#include "platform/terminal/KeyDecoder.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/pc/Cp437.h"

namespace platform {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\a';
constexpr char kCan = '\x18';
constexpr char kSub = '\x1a';

// The second byte of the Esc forms of DCS, SOS, OSC, PM and APC, which begin a string.
bool IntroducesControlString(char c) { return c == 'P' || c == 'X' || c == ']' || c == '^' || c == '_'; }

// Modifier bits as xterm counts them (its parameter is 1 + these).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

enum class Named {
  kNone, kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kCenter, kShiftTab,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};

// Scan codes of the editing and cursor keys: alone, with Ctrl, with Alt (0: as alone).
struct EditingKey {
  Named key;
  std::uint8_t plain, ctrl, alt;
};
constexpr std::array<EditingKey, 11> kEditingKeys = {{
    {Named::kUp, 72, 141, 152},    {Named::kDown, 80, 145, 160}, {Named::kLeft, 75, 115, 155},
    {Named::kRight, 77, 116, 157}, {Named::kHome, 71, 119, 151}, {Named::kEnd, 79, 117, 159},
    {Named::kPgUp, 73, 132, 153},  {Named::kPgDn, 81, 118, 161}, {Named::kIns, 82, 146, 162},
    {Named::kDel, 83, 147, 163},   {Named::kCenter, 76, 143, 0},
}};

// Function keys: alone, with Shift, with Ctrl, with Alt.
constexpr std::array<std::array<std::uint8_t, 4>, 12> kFunctionKeys = {{
    {59, 84, 94, 104}, {60, 85, 95, 105}, {61, 86, 96, 106}, {62, 87, 97, 107},
    {63, 88, 98, 108}, {64, 89, 99, 109}, {65, 90, 100, 110}, {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
}};

// Alt and a letter: the scan code of the letter's key, a-z.
constexpr std::array<std::uint8_t, 26> kAltLetters = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Alt and another key of the main block.
struct AltKey {
  char ch;
  std::uint8_t scan;
};
constexpr std::array<AltKey, 23> kAltOthers = {{
    {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125}, {'7', 126}, {'8', 127},
    {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131}, {'[', 26},  {']', 27},  {';', 39},  {'\'', 40},
    {'`', 41},  {'\\', 43}, {',', 51},  {'.', 52},  {'/', 53},  {'\x7f', 14}, {'\b', 14},
}};

// The final byte of a CSI or SS3 key sequence without a number: xterm, tmux, Linux console.
struct FinalKey {
  char final;
  Named key;
};
constexpr std::array<FinalKey, 13> kLetterFinals = {{
    {'A', Named::kUp}, {'B', Named::kDown}, {'C', Named::kRight}, {'D', Named::kLeft},
    {'H', Named::kHome}, {'F', Named::kEnd}, {'E', Named::kCenter}, {'G', Named::kCenter},
    {'Z', Named::kShiftTab}, {'P', Named::kF1}, {'Q', Named::kF2}, {'R', Named::kF3},
    {'S', Named::kF4},
}};

// CSI number ~ (and rxvt's ^ $ @ forms).
struct TildeKey {
  int number;
  Named key;
};
constexpr std::array<TildeKey, 20> kTildeKeys = {{
    {1, Named::kHome}, {2, Named::kIns},  {3, Named::kDel},  {4, Named::kEnd},
    {5, Named::kPgUp}, {6, Named::kPgDn}, {7, Named::kHome}, {8, Named::kEnd},
    {11, Named::kF1},  {12, Named::kF2},  {13, Named::kF3},  {14, Named::kF4},
    {15, Named::kF5},  {17, Named::kF6},  {18, Named::kF7},  {19, Named::kF8},
    {20, Named::kF9},  {21, Named::kF10}, {23, Named::kF11}, {24, Named::kF12},
}};
// F13-F20 (25, 26, 28, 29, 31-34): rxvt counts Shift-F1 as F11, so F13 is Shift-F3 there;
// the Linux console counts F13 as Shift-F1.
constexpr std::array<int, 8> kShiftedNumbers = {25, 26, 28, 29, 31, 32, 33, 34};

// Keypad keys in application mode (SS3): their characters.
struct KeypadKey {
  char final;
  char ch;
};
constexpr std::array<KeypadKey, 17> kKeypad = {{
    {'M', '\r'}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'}, {'p', '0'},
    {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'},
    {'y', '9'},
}};

PcKey Extended(std::uint8_t scan) { return PcKey{0, scan}; }

PcKey NamedToPc(Named key, int mods) {
  const bool alt = (mods & (kAlt | kMeta)) != 0, ctrl = (mods & kCtrl) != 0, shift = (mods & kShift) != 0;
  if (key == Named::kShiftTab) return Extended(alt ? 165 : ctrl ? 148 : scan::kShiftTab);
  if (key >= Named::kF1) {
    const auto& codes = kFunctionKeys[static_cast<std::size_t>(key) - static_cast<std::size_t>(Named::kF1)];
    return Extended(alt ? codes[3] : ctrl ? codes[2] : shift ? codes[1] : codes[0]);
  }
  for (const EditingKey& k : kEditingKeys) {
    if (k.key != key) continue;
    if (alt && k.alt) return Extended(k.alt);
    if (ctrl) return Extended(k.ctrl);
    return Extended(k.plain);
  }
  return PcKey{};
}

// xterm's modifier parameter: 1 + bits; absent or 1 is none.
int XtermMods(int param) { return param > 1 ? param - 1 : 0; }

// An ASCII byte typed alone.
PcKey PlainKey(unsigned char b) {
  if (b == 0x7F) return PcKey{8, 0};  // Backspace sends DEL on most terminals
  if (b == 0) return PcKey{0, 3};     // Ctrl-@ / Ctrl-Space
  return PcKey{b, 0};
}

PcKey AltKeyFor(unsigned char b) {
  if (std::isalpha(b)) return Extended(kAltLetters[static_cast<std::size_t>(std::tolower(b) - 'a')]);
  if (b >= 1 && b <= 26 && b != '\t' && b != '\r' && b != '\b') return Extended(kAltLetters[b - 1]);
  if (b == '\r' || b == '\n') return Extended(28);
  if (b == '\t') return Extended(165);
  for (const AltKey& k : kAltOthers)
    if (k.ch == static_cast<char>(b)) return Extended(k.scan);
  return PlainKey(b);
}

struct Params {
  std::vector<int> values;
  char lead = 0;         // a private marker such as '<'
  bool wellFormed = true;  // only digits and separators after the marker
  int At(std::size_t i, int otherwise = 0) const { return i < values.size() && values[i] >= 0 ? values[i] : otherwise; }
};

Params ParseParams(std::string_view text) {
  Params p;
  if (!text.empty() && (text[0] == '<' || text[0] == '?' || text[0] == '>' || text[0] == '=')) {
    p.lead = text[0];
    text.remove_prefix(1);
  }
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      value = std::min(value, 100000);
    } else if (c == ';' || c == ':') {
      p.values.push_back(value);
      value = -1;
    } else {
      p.wellFormed = false;
    }
  }
  p.values.push_back(value);
  return p;
}

// A key of the main block with modifiers, as xterm's modifyOtherKeys reports it
// (CSI 27 ; mods ; code ~) and as CSI code ; mods u does: code is the key's character.
// Ctrl and Alt give what the PC gives for them; Shift alone gives the character itself.
// Empty (ascii and scan 0) where the PC has no code for the combination.
PcKey ModifiedKey(int code, int mods) {
  const bool alt = (mods & (kAlt | kMeta)) != 0, ctrl = (mods & kCtrl) != 0, shift = (mods & kShift) != 0;
  switch (code) {
    case '\r':
    case '\n':
      return alt ? Extended(28) : PcKey{static_cast<std::uint8_t>(ctrl ? 10 : 13), 0};
    case '\b':
    case 0x7F:
      return alt ? Extended(14) : PcKey{static_cast<std::uint8_t>(ctrl ? 127 : 8), 0};
    case '\t':
      return alt ? Extended(165) : ctrl ? Extended(148) : shift ? Extended(scan::kShiftTab) : PcKey{9, 0};
    case 27:
      return alt ? Extended(1) : PcKey{27, 0};
    default:
      break;
  }
  if (code <= 0 || code > 0x10FFFF) return PcKey{};
  if (code >= 0x80) {
    const std::uint8_t byte = UnicodeToCp437(static_cast<char32_t>(code), 0);
    return byte >= 0x80 && !ctrl && !alt ? PcKey{byte, 0} : PcKey{};
  }
  const auto ch = static_cast<unsigned char>(code);
  if (alt) return AltKeyFor(ch);
  // Shift and a letter: xterm names the capital, the CSI u form may name the key's own.
  if (!ctrl) return PlainKey(shift && std::isalpha(ch) ? static_cast<unsigned char>(std::toupper(ch)) : ch);
  if (std::isalpha(ch)) return PcKey{static_cast<std::uint8_t>(std::toupper(ch) - '@'), 0};
  switch (ch) {
    case ' ': return PcKey{' ', 0};  // the PC's Ctrl-Space is Space
    case '@': case '2': return Extended(3);
    case '[': return PcKey{27, 0};
    case '\\': return PcKey{28, 0};
    case ']': return PcKey{29, 0};
    case '^': case '6': return PcKey{30, 0};
    case '_': case '-': return PcKey{31, 0};
    default: return PcKey{};
  }
}

// Mouse button numbers as terminals report them (0 left, 1 middle, 2 right) to PC bits.
int ButtonBit(int button) {
  switch (button & 3) {
    case 0: return 1;
    case 1: return 4;
    case 2: return 2;
    default: return 0;
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::int64_t nowMs) {
  if (bytes.empty()) return;
  nowMs_ = nowMs;
  if (inControlString_ && nowMs - controlStringSeenMs_ > kControlStringGapMs) inControlString_ = false;
  if (pending_.empty()) pendingSince_ = nowMs;
  pending_.append(bytes);
  const std::size_t before = pending_.size();
  Drain(false);
  // Bytes still held are timed from the read that left them unfinished.
  if (!pending_.empty() && pending_.size() != before) pendingSince_ = nowMs;
}

void KeyDecoder::Expire(std::int64_t nowMs) {
  if (pending_.empty() || MsUntilExpiry(nowMs) != 0) return;
  nowMs_ = nowMs;
  Drain(true);
}

int KeyDecoder::MsUntilExpiry(std::int64_t nowMs) const {
  return static_cast<int>(std::max<std::int64_t>(0, pendingSince_ + kEscWaitMs - nowMs));
}

std::vector<InputEvent> KeyDecoder::TakeEvents() {
  std::vector<InputEvent> out;
  out.swap(events_);
  return out;
}

void KeyDecoder::ReleaseButtons() {
  if (buttons_ == 0) return;
  buttons_ = 0;
  Mouse(row_, col_);
}

void KeyDecoder::Drain(bool final) {
  std::size_t pos = 0;
  while (pos < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(pos);
    const bool inString = inControlString_;
    const std::size_t used = inString ? SkipControlString(rest, final) : DecodeOne(rest, final, false);
    if (used == 0 && inString && !inControlString_) continue;  // ended by the Esc that follows
    if (used == 0) break;
    pos += used;
  }
  pending_.erase(0, pos);
}

std::size_t KeyDecoder::DecodeOne(std::string_view buf, bool final, bool alt) {
  const auto b = static_cast<unsigned char>(buf[0]);
  if (b != kEsc) {
    if (b >= 0x80) return DecodeUtf8(buf, final, alt);
    Key(alt ? AltKeyFor(b) : PlainKey(b));
    return 1;
  }
  if (buf.size() == 1) {
    if (!final) return 0;
    Key(alt ? Extended(1) : PcKey{27, 0});
    return 1;
  }
  const char next = buf[1];
  if (next == '[' || next == 'O') {
    if (buf.size() == 2) {
      if (!final) return 0;
      if (alt) Key(PcKey{27, 0});
      Key(AltKeyFor(static_cast<unsigned char>(next)));
      return 2;
    }
    return next == '[' ? DecodeCsi(buf, final, alt) : DecodeSs3(buf, final, alt);
  }
  if (IntroducesControlString(next) && !alt) {
    // Alone, it is Alt and that key (Alt-], Alt-Shift-P); with more after it, the start
    // of a string, which comes in one piece.
    if (buf.size() == 2) {
      if (!final) return 0;
      Key(AltKeyFor(static_cast<unsigned char>(next)));
      return 2;
    }
    inControlString_ = true;
    controlStringBytes_ = 0;
    stringContinuations_ = 0;
    controlStringSeenMs_ = nowMs_;
    return 2;
  }
  if (next == kEsc) {
    // rxvt sends Alt with a cursor key as Esc and the key's sequence; otherwise two Escs.
    if (alt) {
      Key(PcKey{27, 0});
      return 1;
    }
    if (buf.size() == 2 && !final) return 0;
    if (buf.size() >= 3 && (buf[2] == '[' || buf[2] == 'O')) {
      const std::size_t used = DecodeOne(buf.substr(1), final, true);
      return used == 0 ? 0 : used + 1;
    }
    Key(PcKey{27, 0});
    return 1;
  }
  if (static_cast<unsigned char>(next) >= 0x80) {  // Esc, then typed text
    Key(PcKey{27, 0});
    return 1;
  }
  Key(AltKeyFor(static_cast<unsigned char>(next)));
  return 2;
}

// The bytes of a control string up to its end: ST (Esc \\) or BEL, both taken with it;
// CAN or SUB, which cancel it; or another Esc, which ends it and begins what follows. All
// of it is dropped.
std::size_t KeyDecoder::SkipControlString(std::string_view buf, bool final) {
  controlStringSeenMs_ = nowMs_;
  std::size_t i = 0;
  for (; i < buf.size(); ++i) {
    if (controlStringBytes_ + i >= kControlStringLimit) break;
    const char c = buf[i];
    const auto byte = static_cast<unsigned char>(c);
    // rxvt ends its answers with the 8-bit ST, 9C; inside a UTF-8 character that byte is
    // part of the text.
    if (stringContinuations_ > 0 && (byte & 0xC0) == 0x80) {
      --stringContinuations_;
      continue;
    }
    stringContinuations_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    if (c == kBel || c == kCan || c == kSub || byte == 0x9C) {
      inControlString_ = false;
      return i + 1;
    }
    if (c != kEsc) continue;
    if (i + 1 == buf.size() && !final) {
      if (i > 0) break;  // the bytes before it go now; the Esc waits for what follows
      return 0;
    }
    inControlString_ = false;
    return i + 1 < buf.size() && buf[i + 1] == '\\' ? i + 2 : i;
  }
  controlStringBytes_ += i;
  if (controlStringBytes_ >= kControlStringLimit) inControlString_ = false;
  return i;
}

std::size_t KeyDecoder::DecodeCsi(std::string_view buf, bool final, bool alt) {
  if (buf[2] == 'M') return DecodeX10Mouse(buf, final);
  if (buf[2] == '[') {  // Linux console F1-F5: Esc [ [ A-E
    if (buf.size() < 4) return final ? buf.size() : 0;
    if (buf[3] >= 'A' && buf[3] <= 'E')
      Key(NamedToPc(static_cast<Named>(static_cast<int>(Named::kF1) + (buf[3] - 'A')), alt ? kAlt : 0));
    return 4;
  }
  // Parameter and intermediate bytes, whatever they are, up to the final byte (rxvt's '$'
  // ends its Shift forms). A control character, DEL or a byte of text cuts the sequence
  // short: what came before is dropped, and that byte is read on its own.
  std::size_t i = 2;
  while (i < buf.size() && buf[i] >= 0x20 && buf[i] <= 0x3F && buf[i] != '$') ++i;
  if (i == buf.size()) return final ? buf.size() : 0;
  const char fin = buf[i];
  if (!((fin >= 0x40 && fin <= 0x7E) || fin == '$')) return i;
  const Params p = ParseParams(buf.substr(2, i - 2));
  const std::size_t used = i + 1;
  if (!p.wellFormed) return used;  // no key or report of ours: dropped whole
  const int altMod = alt ? kAlt : 0;

  if (p.lead == '<' && (fin == 'M' || fin == 'm')) {  // SGR mouse
    const int code = p.At(0), col = p.At(1, 1), row = p.At(2, 1);
    if (code & 64) {
      // wheel: only the position
    } else if (fin == 'm') {
      buttons_ &= ~ButtonBit(code);
    } else if (code & 32) {
      // Motion moves the pointer. rxvt puts the last button in it also once that is up,
      // so only xterm's "no button" (3) says anything about the buttons.
      if ((code & 3) == 3) buttons_ = 0;
    } else {
      buttons_ |= ButtonBit(code);
    }
    Mouse(row, col);
    return used;
  }
  if (p.lead != 0) return used;  // replies we never asked for

  if ((fin == '~' && p.At(0) == 27 && p.values.size() >= 3) || fin == 'u') {  // modifyOtherKeys
    const int code = fin == 'u' ? p.At(0) : p.At(2);
    const PcKey key = ModifiedKey(code, XtermMods(p.At(1)) | altMod);
    if (key != PcKey{}) Key(key);
    return used;
  }

  if (fin == '~' || fin == '^' || fin == '$' || fin == '@') {
    const int number = p.At(0);
    int mods = XtermMods(p.At(1)) | altMod;
    if (fin == '^') mods |= kCtrl;
    if (fin == '$') mods |= kShift;
    if (fin == '@') mods |= kCtrl | kShift;
    for (const TildeKey& k : kTildeKeys)
      if (k.number == number) Key(NamedToPc(k.key, mods));
    for (std::size_t n = 0; n < kShiftedNumbers.size(); ++n) {
      if (kShiftedNumbers[n] != number) continue;
      const int first = variant_ == KeyVariant::kLinuxConsole ? static_cast<int>(Named::kF1) : static_cast<int>(Named::kF3);
      Key(NamedToPc(static_cast<Named>(first + static_cast<int>(n)), mods | kShift));
    }
    return used;
  }
  // st outside application keypad mode: Insert as CSI 4 h (set insert mode, which no
  // terminal sends otherwise), Delete as CSI P.
  if (fin == 'h' && p.values.size() == 1 && p.At(0) == 4) {
    Key(NamedToPc(Named::kIns, altMod));
    return used;
  }
  if (fin == 'P' && variant_ == KeyVariant::kSt && p.values.size() == 1 && p.At(0, -1) == -1) {
    Key(NamedToPc(Named::kDel, altMod));
    return used;
  }
  if (fin >= 'a' && fin <= 'd') {  // rxvt Shift with a cursor key
    constexpr Named kArrows[] = {Named::kUp, Named::kDown, Named::kRight, Named::kLeft};
    Key(NamedToPc(kArrows[fin - 'a'], kShift | altMod));
    return used;
  }
  for (const FinalKey& k : kLetterFinals) {
    if (k.final != fin) continue;
    Key(NamedToPc(k.key, XtermMods(p.values.size() >= 2 ? p.At(1) : 0) | altMod));
    return used;
  }
  return used;  // a sequence we do not know: dropped whole
}

std::size_t KeyDecoder::DecodeSs3(std::string_view buf, bool final, bool alt) {
  std::size_t i = 2;
  while (i < buf.size() && ((buf[i] >= '0' && buf[i] <= '9') || buf[i] == ';')) ++i;
  if (i == buf.size()) return final ? buf.size() : 0;
  const char fin = buf[i];
  const Params p = ParseParams(buf.substr(2, i - 2));
  // Old xterms: Esc O 5 P; newer: Esc O 1 ; 5 P.
  const int mods = XtermMods(p.values.size() >= 2 ? p.At(1) : p.At(0)) | (alt ? kAlt : 0);
  if (fin >= 'a' && fin <= 'd') {  // rxvt Ctrl with a cursor key
    constexpr Named kArrows[] = {Named::kUp, Named::kDown, Named::kRight, Named::kLeft};
    Key(NamedToPc(kArrows[fin - 'a'], kCtrl | mods));
    return i + 1;
  }
  for (const FinalKey& k : kLetterFinals) {
    if (k.final != fin || k.key == Named::kShiftTab) continue;
    Key(NamedToPc(k.key, mods));
    return i + 1;
  }
  for (const KeypadKey& k : kKeypad) {
    if (k.final != fin) continue;
    Key(PcKey{static_cast<std::uint8_t>(k.ch), 0});
    return i + 1;
  }
  return i + 1;
}

// Esc [ M and three bytes: button + 32, column + 32, row + 32.
std::size_t KeyDecoder::DecodeX10Mouse(std::string_view buf, bool final) {
  if (buf.size() < 6) return final ? buf.size() : 0;
  const int code = static_cast<unsigned char>(buf[3]) - 32;
  const int col = static_cast<unsigned char>(buf[4]) - 32;
  const int row = static_cast<unsigned char>(buf[5]) - 32;
  if (code & 64) {
    // wheel
  } else if ((code & 3) == 3) {
    buttons_ = 0;  // a release, or a move with no button down; X10 does not say which
  } else if (!(code & 32)) {
    buttons_ |= ButtonBit(code);  // a press; a move (32) with a button only moves
  }
  Mouse(row, col);
  return 6;
}

std::size_t KeyDecoder::DecodeUtf8(std::string_view buf, bool final, bool alt) {
  const auto lead = static_cast<unsigned char>(buf[0]);
  std::size_t length = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return 1;  // not a lead byte
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= buf.size()) return final ? buf.size() : 0;
    const auto b = static_cast<unsigned char>(buf[i]);
    if ((b & 0xC0) != 0x80) return i;  // broken: drop it
    cp = (cp << 6) | (b & 0x3F);
  }
  // Typed text in code page 437; characters it does not have are dropped.
  const std::uint8_t byte = UnicodeToCp437(cp, 0);
  if (byte >= 0x80) {
    if (alt) Key(PcKey{27, 0});
    Key(PcKey{byte, 0});
  }
  return length;
}

}  // namespace platform
