#pragma once
// The console of a program that talks the way DOS programs do: lines out, a typed line or
// one key in. The programs are written against this, so tests give them a script.

#include <memory>
#include <string>
#include <string_view>

namespace tools {

class ToolConsole {
 public:
  virtual ~ToolConsole() = default;
  virtual void Write(std::string_view text) = 0;
  void WriteLine(std::string_view text = {}) {
    Write(text);
    Write("\n");
  }
  // A typed line without its end; empty once the input has ended.
  virtual std::string ReadLine() = 0;
  // One key, as typed; '\0' once the input has ended.
  virtual char ReadKey() = 0;
  // True once the input has ended (nothing more will come).
  virtual bool InputEnded() const = 0;
};

// The terminal (standard input and output), cleared first, as the module left it.
std::unique_ptr<ToolConsole> MakeTerminalConsole();

// A console for tests: the input is a text whose characters are the keys typed; what the
// program writes is kept.
class ScriptedConsole final : public ToolConsole {
 public:
  explicit ScriptedConsole(std::string input) : input_(std::move(input)) {}
  void Write(std::string_view text) override { output_ += text; }
  std::string ReadLine() override;
  char ReadKey() override;
  bool InputEnded() const override { return at_ >= input_.size(); }
  const std::string& output() const { return output_; }

 private:
  std::string input_;
  std::size_t at_ = 0;
  std::string output_;
};

// A Y/N question: asked again until the answer is Y or N (either case); N once the input
// has ended. The answer's letter is echoed.
bool AskYesNo(ToolConsole& console, std::string_view question);

}  // namespace tools
