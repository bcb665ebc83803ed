/*
 * Turns script text into the flat list of steps that the headless back end plays in order.
 * ParseScript cuts the text into lines and gives each to a fresh LineParser, which picks a handler
 * by the first word and appends steps to the shared Script. A handler returns an empty string on
 * success and otherwise a complaint, which ParseScript prefixes with the line number. Texts are
 * converted to code page 437 here, so that they can be compared with screen cells byte for byte.
 * The first bad line ends parsing and leaves the steps before it in the Script.
 */
#include "platform/headless/HeadlessScript.h"

#include <array>
#include <charconv>
#include <optional>

#include "platform/pc/Cp437.h"
#include "platform/pc/VideoMemory.h"

namespace platform::headless {

namespace {

struct NamedKey {
  std::string_view name;
  PcKey key;
};

// Each value is an ASCII code and a scan code: keys that make a character have scan code 0, the
// arrow and editing keys ASCII 0. Space needs a name because a key line is split at blanks.
constexpr std::array<NamedKey, 15> kNamedKeys = {{
    {"Enter", {13, 0}},       {"Esc", {27, 0}},          {"Tab", {9, 0}},
    {"Backspace", {8, 0}},    {"Space", {32, 0}},        {"Up", {0, scan::kUp}},
    {"Down", {0, scan::kDown}}, {"Left", {0, scan::kLeft}}, {"Right", {0, scan::kRight}},
    {"Home", {0, scan::kHome}}, {"End", {0, scan::kEnd}},   {"PgUp", {0, scan::kPgUp}},
    {"PgDn", {0, scan::kPgDn}}, {"Ins", {0, scan::kIns}},   {"Del", {0, scan::kDel}},
}};

// Scan codes of the letter keys A-Z, which Alt with a letter gives with ASCII 0.
constexpr std::array<std::uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Decimal, or hexadecimal after 0x: "0x1B" gives 27. The whole text must be used up, so "12a", an
// empty text and a value too large for an int give nothing. A minus sign is accepted, so callers
// check the range themselves.
std::optional<int> Number(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// UTF-8 to code page 437 bytes; false when a character has no byte there or the text is not UTF-8.
bool ToCp437(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot start a
    // character. For the bytes C3 A9, extra is 1 and cp goes from 3 to (3 << 6) | 0x29 = 0xE9.
    const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // A multi-byte character cut off by the end of the text is refused here, before the loop below
    // could read past it.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) return false;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) {
      const auto more = static_cast<unsigned char>(text[i + k]);
      if ((more & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (more & 0x3F);
    }
    i += 1 + extra;
    // Plain ASCII stands for itself, control characters included.
    const std::uint8_t byte = cp < 0x80 ? static_cast<std::uint8_t>(cp) : UnicodeToCp437(cp, 0);
    // A 0 means that no byte was found, so only a real NUL character may yield it.
    if (byte == 0 && cp != 0) return false;
    out += static_cast<char>(byte);
  }
  return true;
}

// The words are views into text, not copies, so they are valid only as long as the script text is.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

class LineParser {
 public:
  LineParser(Script& script, int line) : script_(script), line_(line) {}

  // Empty on success, the complaint otherwise.
  std::string Parse(std::string_view text) {
    const std::vector<std::string_view> words = Words(text);
    // Blank lines and comments add no step. A # counts only at the start of the first word, so
    // "key #" still presses that key.
    if (words.empty() || words[0].front() == '#') return {};
    const std::string_view verb = words[0];
    // The rest of the line after the verb and one blank, blanks inside kept.
    std::string_view rest = text.substr(text.find(verb) + verb.size());
    // Just one separator goes: with two blanks after the verb, "type" sends a blank first.
    if (!rest.empty()) rest.remove_prefix(1);

    if (verb == "key") return Keys(words);
    if (verb == "type") return Type(rest);
    if (verb == "press" || verb == "click") return Press(words, verb == "click" ? Step::Kind::kClick : Step::Kind::kPress);
    if (verb == "release" || verb == "move") return Place(words, verb == "move" ? Step::Kind::kMove : Step::Kind::kRelease);
    if (verb == "wait") return Wait(rest);
    if (verb == "snap") return Snap(words);
    if (verb == "idle") return Idle(words);
    if (verb == "mouse") return Mouse(words);
    return "unknown step \"" + std::string(verb) + "\"";
  }

  // What ParseScript needs to know beside the steps: whether this line held a mouse step, and what
  // a mouse on or off line set. A parser lives for one line, so ParseScript carries both over to
  // the next.
  bool mouseLines = false;
  std::optional<bool> mouseSetting;

 private:
  Step New(Step::Kind kind) const {
    Step step;
    step.kind = kind;
    step.line = line_;
    return step;
  }

  std::string Keys(const std::vector<std::string_view>& words) {
    if (words.size() < 2) return "key needs at least one key name";
    for (std::size_t i = 1; i < words.size(); ++i) {
      Step step = New(Step::Kind::kKey);
      if (!KeyByName(words[i], step.key)) return "unknown key \"" + std::string(words[i]) + "\"";
      script_.steps.push_back(step);
    }
    return {};
  }

  // Makes one key step for each converted byte, with scan code 0. Blanks at the end of the line
  // are typed too.
  std::string Type(std::string_view text) {
    std::string bytes;
    if (text.empty()) return "type needs a text";
    if (!ToCp437(text, bytes)) return "type: a character with no code page 437 byte";
    for (const char byte : bytes) {
      Step step = New(Step::Kind::kKey);
      step.key = PcKey{static_cast<std::uint8_t>(byte), 0};
      script_.steps.push_back(step);
    }
    return {};
  }

  // Shared by all mouse steps. It refuses only too few words; the callers refuse too many, since
  // press and click allow a button after the position.
  std::string Position(const std::vector<std::string_view>& words, Step& step) {
    if (words.size() < 3) return std::string(words[0]) + " needs ROW COL";
    const auto row = Number(words[1]), col = Number(words[2]);
    if (!row || !col) return std::string(words[0]) + ": ROW and COL must be numbers";
    if (*row < 1 || *row > kScreenRows || *col < 1 || *col > kScreenCols) {
      return std::string(words[0]) + ": position outside the 25 x 80 screen";
    }
    step.row = *row;
    step.col = *col;
    mouseLines = true;
    return {};
  }

  std::string Press(const std::vector<std::string_view>& words, Step::Kind kind) {
    Step step = New(kind);
    if (std::string complaint = Position(words, step); !complaint.empty()) return complaint;
    if (words.size() > 4) return std::string(words[0]) + ": too many words";
    // The button values are bits, so "both" is 1 | 2 = 3.
    const std::string_view button = words.size() == 4 ? words[3] : "left";
    if (button == "left") step.buttons = 1;
    else if (button == "right") step.buttons = 2;
    else if (button == "middle") step.buttons = 4;
    else if (button == "both") step.buttons = 3;
    else return "unknown button \"" + std::string(button) + "\"";
    script_.steps.push_back(step);
    return {};
  }

  std::string Place(const std::vector<std::string_view>& words, Step::Kind kind) {
    Step step = New(kind);
    if (std::string complaint = Position(words, step); !complaint.empty()) return complaint;
    if (words.size() > 3) return std::string(words[0]) + ": too many words";
    script_.steps.push_back(step);
    return {};
  }

  // The back end searches one screen row at a time, so a text that would run on into the next row
  // is not found.
  std::string Wait(std::string_view text) {
    Step step = New(Step::Kind::kWait);
    if (text.empty()) return "wait needs a text";
    if (!ToCp437(text, step.text)) return "wait: a character with no code page 437 byte";
    script_.steps.push_back(step);
    return {};
  }

  std::string Snap(const std::vector<std::string_view>& words) {
    if (words.size() != 2) return "snap needs one NAME";
    const std::string_view name = words[1];
    // The name becomes part of a file name when the snapshot is written, so path separators and
    // dots are kept out.
    for (const char c : name) {
      const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
      if (!ok) return "snap: NAME may hold letters, digits, - and _ only";
    }
    Step step = New(Step::Kind::kSnap);
    step.text = name;
    script_.steps.push_back(step);
    return {};
  }

  std::string Idle(const std::vector<std::string_view>& words) {
    // A count of 0 is allowed and the back end passes over it at once. With 3, three keyboard
    // polls come back without input before the next step is looked at.
    const auto count = words.size() == 2 ? Number(words[1]) : std::nullopt;
    if (!count || *count < 0) return "idle needs a count of polls";
    Step step = New(Step::Kind::kIdle);
    step.count = *count;
    script_.steps.push_back(step);
    return {};
  }

  std::string Mouse(const std::vector<std::string_view>& words) {
    if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) return "mouse needs on or off";
    mouseSetting = words[1] == "on";
    return {};
  }

  Script& script_;
  int line_;
};

}  // namespace

// The forms are tried in order, and a name that has the shape of a form but a bad value fails
// instead of trying the next: F13 is no key. "F" and ":" alone are too short for their forms and
// end up as plain characters. Case matters, so Alt-x is refused.
bool KeyByName(std::string_view name, PcKey& key) {
  for (const auto& named : kNamedKeys) {
    if (named.name == name) {
      key = named.key;
      return true;
    }
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    const auto n = Number(name.substr(1));
    if (!n || *n < 1 || *n > 12) return false;
    // F5 gives kF1 + 4; F11 and F12 have scan codes that do not follow on from F10.
    key = PcKey{0, static_cast<std::uint8_t>(*n <= 10 ? scan::kF1 + *n - 1 : *n == 11 ? scan::kF11 : scan::kF12)};
    return true;
  }
  if ((name.starts_with("Alt-") && name.size() == 5) || (name.starts_with("Ctrl-") && name.size() == 6)) {
    const char letter = name.back();
    if (letter < 'A' || letter > 'Z') return false;
    // Alt-X is index 23 of the table, scan code 45 with ASCII 0. Ctrl-C is 2 + 1 = 3, the control
    // character.
    key = name[0] == 'A' ? PcKey{0, kLetterScan[letter - 'A']} : PcKey{static_cast<std::uint8_t>(letter - 'A' + 1), 0};
    return true;
  }
  if (const auto colon = name.find(':'); colon != std::string_view::npos && name.size() > 1) {
    // "0x1B:1" gives ASCII 27 and scan code 1. Both halves must fit in a byte, or the casts below
    // would cut them.
    const auto ascii = Number(name.substr(0, colon)), code = Number(name.substr(colon + 1));
    if (!ascii || !code || *ascii < 0 || *ascii > 255 || *code < 0 || *code > 255) return false;
    key = PcKey{static_cast<std::uint8_t>(*ascii), static_cast<std::uint8_t>(*code)};
    return true;
  }
  std::string byte;
  // The length is checked after conversion, so a character of several UTF-8 bytes still counts as
  // one key.
  if (!ToCp437(name, byte) || byte.size() != 1) return false;
  key = PcKey{static_cast<std::uint8_t>(byte[0]), 0};
  return true;
}

bool ParseScript(std::string_view text, Script& script, std::string& error) {
  script = Script{};
  bool mouseLines = false;
  std::optional<bool> mouseSetting;
  int line = 0;
  while (!text.empty()) {
    ++line;
    const std::size_t end = text.find('\n');
    std::string_view current = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Scripts with CR LF line ends parse the same; a CR left in place would become part of the
    // last word or text.
    if (!current.empty() && current.back() == '\r') current.remove_suffix(1);
    LineParser parser(script, line);
    if (std::string complaint = parser.Parse(current); !complaint.empty()) {
      error = "line " + std::to_string(line) + ": " + complaint;
      return false;
    }
    if (parser.mouseLines) {
      // An unset option is not equal to false, so this holds only when the latest mouse setting
      // before this line was off.
      if (mouseSetting == false) {
        error = "line " + std::to_string(line) + ": mouse step in a script with mouse off";
        return false;
      }
      mouseLines = true;
    }
    if (parser.mouseSetting) {
      // The same conflict in the other order: steps already accepted need the mouse that this line
      // would take away.
      if (*parser.mouseSetting == false && mouseLines) {
        error = "line " + std::to_string(line) + ": mouse off after mouse steps";
        return false;
      }
      mouseSetting = parser.mouseSetting;
    }
  }
  // The last explicit setting wins, so "mouse on" reports a mouse even without mouse steps. With
  // no setting, having any mouse step decides.
  script.mouse = mouseSetting.value_or(mouseLines);
  return true;
}

}  // namespace platform::headless
