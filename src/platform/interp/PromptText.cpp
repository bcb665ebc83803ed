/*
 * Expands a prompt template in one pass from left to right: ordinary characters are copied, and
 * each $ code is replaced by text looked up during the call. The result is not scanned again, so a
 * $ inside a directory name, or one made by $$, stays a plain character.
 */
#include "platform/interp/PromptText.h"

#include "platform/interp/DosClock.h"
#include "platform/interp/DosEnvironment.h"
#include "platform/interp/DosMessages.h"
#include "platform/kernel/DosKernel.h"
#include "platform/kernel/DriveEnvironment.h"

namespace platform {

namespace {

constexpr char kCodeMark = '$';
constexpr std::string_view kNewLine = "\r\n";
// Steps back, blanks the character there with a space, then steps back again onto the freed cell.
constexpr std::string_view kTakeBack = "\b \b";
constexpr char kEscape = '\x1b';

std::string CodeText(char code) {
  switch (code) {
    case 'P': return CurrentDirectoryText();
    case 'N': return CurrentDirectoryText().substr(0, 1);
    case 'G': return ">";
    case 'L': return "<";
    case 'B': return "|";
    case 'Q': return "=";
    case '$': return "$";
    case 'T': return DosTimeText(false);
    case 'D': return DosDateText();
    case 'V': return VersionLine();
    case '_': return std::string(kNewLine);
    case 'E': return std::string(1, kEscape);
    case 'H': return std::string(kTakeBack);
    default: return {};
  }
}

}  // namespace

std::string ExpandPrompt(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kCodeMark) {
      out += text[i];
    } else if (++i < text.size()) {
      const char code = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
      out += CodeText(code);
    }
  }
  return out;
}

std::string CurrentPrompt() {
  const auto text = GetDosVariable(kPromptVariable);
  return ExpandPrompt(text ? *text : kDefaultPrompt);
}

}  // namespace platform
