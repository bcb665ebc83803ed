/*
 * Splits a command tail in one pass into plain words and capitalised switches, then answers
 * questions about the switches. Parsing refuses nothing, so a command has to call SwitchesAllowed
 * itself to turn unknown letters away. Letters are compared exactly, so callers must pass
 * capitals.
 */
#include "platform/interp/CommandArguments.h"

#include "platform/interp/CommandLineWords.h"
#include "platform/interp/DosMessages.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

namespace {

constexpr char kSwitchMark = '/';

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

// The letter a switch is known by: "-Y" and "Y" are both Y.
char SwitchLetter(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return text.empty() ? '\0' : text.front();
}

}  // namespace

CommandArguments ParseArguments(std::string_view tail) {
  CommandArguments arguments;
  std::string current;
  bool inSwitch = false;
  // An empty word is dropped, so "A,,B" gives two words, but an empty switch is kept so that
  // SwitchesAllowed can refuse a lone "/".
  auto finish = [&] {
    if (inSwitch) {
      arguments.switches.push_back(UpperCase(current));
    } else if (!current.empty()) {
      arguments.words.push_back(current);
    }
    current.clear();
    inSwitch = false;
  };
  for (const char c : tail) {
    if (c == kSwitchMark) {
      finish();
      inSwitch = true;
    } else if (IsSeparator(c)) {
      finish();
    } else {
      current += c;
    }
  }
  finish();
  return arguments;
}

bool SwitchesAllowed(const CommandArguments& arguments, std::string_view allowed) {
  for (const std::string& given : arguments.switches) {
    const char letter = SwitchLetter(given);
    if (letter == '\0' || allowed.find(letter) == std::string_view::npos) {
      TeletypeWriteLine(std::string(kInvalidSwitch) + "/" + given);
      return false;
    }
  }
  return true;
}

bool HasSwitch(const CommandArguments& arguments, char letter) {
  bool on = false;
  for (const std::string& given : arguments.switches) {
    // "/Y/-Y" ends as off. An empty switch has the letter '\0', so front() is not reached for it
    // unless the caller asks for '\0'.
    if (SwitchLetter(given) == letter) on = given.front() != '-';
  }
  return on;
}

}  // namespace platform
