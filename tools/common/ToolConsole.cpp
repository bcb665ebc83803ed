/*
 * Gives the tool programs their two consoles, one passing calls to the terminal and one reading
 * keys from a script, and a yes/no question that works with either through the shared interface.
 */
#include "ToolConsole.h"

#include "platform/host/ToolTerminal.h"

namespace tools {

namespace {

class TerminalConsole final : public ToolConsole {
 public:
  void Write(std::string_view text) override { platform::toolterminal::Write(text); }
  std::string ReadLine() override { return platform::toolterminal::ReadLine(ended_); }
  char ReadKey() override { return platform::toolterminal::ReadKey(ended_); }
  bool InputEnded() const override { return ended_; }

 private:
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<ToolConsole> MakeTerminalConsole() {
  platform::toolterminal::ClearScreen();
  return std::make_unique<TerminalConsole>();
}

std::string ScriptedConsole::ReadLine() {
  std::string line;
  if (InputEnded()) return line;
  while (at_ < input_.size()) {
    const char c = input_[at_++];
    if (c == '\n' || c == '\r') break;
    line += c;
  }
  output_ += line + "\n";  // the terminal echoes what is typed
  return line;
}

char ScriptedConsole::ReadKey() { return at_ < input_.size() ? input_[at_++] : '\0'; }

bool AskYesNo(ToolConsole& console, std::string_view question) {
  for (;;) {
    console.Write(question);
    const std::string answer = console.ReadLine();
    // A last answer can arrive together with the end of the input: a script of just Y returns Y
    // with InputEnded already true. Only an empty answer at the end counts as no.
    if (console.InputEnded() && answer.empty()) {
      console.WriteLine();
      return false;
    }
    if (answer == "Y" || answer == "y") return true;
    if (answer == "N" || answer == "n") return false;
  }
}

}  // namespace tools
