/*
 * Cuts command text into names, tails and words by scanning it once from left to right, with no
 * state kept between calls. A DOS line goes through SplitCommand first and its tail through
 * SplitTail; words for a host program can then be cut further by SplitGluedSwitches.
 * SplitHostCommand stands apart, with its own quoting rules, and is the one splitter here that can
 * fail.
 */
#include "platform/interp/CommandLineWords.h"

#include "platform/pc/AsciiCase.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Characters that end a command name, as the DOS command interpreter takes them.
bool EndsCommandName(char c) {
  switch (c) {
    case ' ': case '\t': case '/': case ';': case ',': case '=': case '+':
    case '<': case '>': case '|': case '"':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string UpperCase(std::string_view text) {
  return AsciiUpper(text);
}

CommandSplit SplitCommand(std::string_view line) {
  line = TrimBlanks(line);
  std::size_t end = 0;
  while (end < line.size() && !EndsCommandName(line[end])) ++end;
  // The tail keeps the character that ended the name: "DIR/W" gives "DIR" and "/W".
  return {std::string(line.substr(0, end)), std::string(line.substr(end))};
}

std::vector<std::string> SplitTail(std::string_view tail) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (const char c : tail) {
    if (c == '"') {
      quoted = !quoted;
      // Set on the quote itself, so that "" yields an empty word instead of vanishing. A quote
      // left open runs to the end of the tail.
      inWord = true;
    } else if (IsBlank(c) && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::vector<std::string> SplitGluedSwitches(const std::vector<std::string>& words) {
  std::vector<std::string> split;
  for (const std::string& word : words) {
    std::size_t start = 0;
    // The search starts at 1, so a word's own leading slash makes no empty piece. In "A:/N:9/T:80"
    // the cuts fall at 2 and 6.
    for (std::size_t slash = word.find('/', 1); slash != std::string::npos; slash = word.find('/', slash + 1)) {
      split.push_back(word.substr(start, slash - start));
      start = slash;
    }
    split.push_back(word.substr(start));
  }
  return split;
}

std::optional<std::vector<std::string>> SplitHostCommand(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (IsBlank(c)) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\'') {
      const std::size_t close = command.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      word.append(command.substr(i + 1, close - i - 1));
      // The loop's own ++i then steps past the closing quote.
      i = close;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i >= command.size()) return std::nullopt;
        if (command[i] == '"') break;
        // Before other characters the backslash stays in the word as typed.
        if (command[i] == '\\' && i + 1 < command.size() &&
            (command[i + 1] == '"' || command[i + 1] == '\\')) {
          ++i;
        }
        word += command[i];
      }
    } else if (c == '\\' && i + 1 < command.size()) {
      word += command[++i];
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(word);
  if (words.empty()) return std::nullopt;
  return words;
}

}  // namespace platform
