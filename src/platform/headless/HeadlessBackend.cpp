#include "platform/headless/HeadlessBackend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/headless/HeadlessScript.h"
#include "platform/pc/EndHold.h"
#include "platform/pc/Idle.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/MouseDriver.h"
#include "platform/pc/VideoMemory.h"

namespace platform {

namespace {

using headless::Step;

// Runs the script. Keyboard polls take snapshots, check waits and deliver at most one input
// step each, so that a snapshot shows the screen after the module has dealt with the input
// before it. Mouse reads deliver only the release of a click and the next step when that is
// a move or a release: a press or click waits for the module's next keyboard poll, so a
// screen's wait for the buttons to come up never swallows the click meant for its loop.
class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(headless::Script script, std::string snapshotDir, bool inProcess, int waitMs)
      : script_(std::move(script)), snapshotDir_(std::move(snapshotDir)), inProcess_(inProcess), waitMs_(waitMs),
        record_(std::make_shared<HeadlessRecord>()) {}

  std::shared_ptr<const HeadlessRecord> record() const { return record_; }

  void Present(const VideoMemory&) override {}

  bool Pump(int timeoutMs, Reader reader) override {
    if (pendingRelease_) {
      ReleaseClick();
      return true;
    }
    if (finished_ && reader != Reader::kKeyboard) return false;  // no input once used up
    if (reader == Reader::kBreakCheck) return PumpBreak();
    return reader == Reader::kMouse ? PumpMouse() : PumpKeyboard(timeoutMs);
  }

  void Beep() override { ++record_->beeps; }
  void SetTitle(const std::string& title) override { record_->title = title; }
  bool ReportsMouse() const override { return script_.mouse; }
  void HandOver() override {}
  void TakeBack() override {}
  void Stop() override {}

 private:
  bool PumpMouse() {
    if (next_ >= script_.steps.size()) return false;
    const Step& step = script_.steps[next_];
    if (step.kind != Step::Kind::kMove && step.kind != Step::Kind::kRelease) return false;
    ++next_;
    DeliverMouse(step);
    return true;
  }

  // The break check takes the next step only when it is a break key (key Ctrl-C).
  bool PumpBreak() {
    if (next_ >= script_.steps.size()) return false;
    const Step& step = script_.steps[next_];
    if (step.kind != Step::Kind::kKey || !keyboard::IsBreakKey(step.key)) return false;
    ++next_;
    keyboard::Push(step.key);
    return true;
  }

  bool PumpKeyboard(int timeoutMs) {
    for (;;) {
      if (!finished_ && next_ >= script_.steps.size()) Finish("end");
      if (finished_) {
        Sleep(timeoutMs < 0 ? idle::kLongestShortWaitMs : timeoutMs);
        return false;
      }
      const Step& step = script_.steps[next_];
      switch (step.kind) {
        case Step::Kind::kSnap:
          Snap(step.text);
          ++next_;
          continue;
        case Step::Kind::kWait:
          if (ScreenShows(step.text)) {
            waitStartMs_ = -1;
            ++next_;
            continue;
          }
          if (waitStartMs_ < 0) waitStartMs_ = idle::NowMs();
          if (idle::NowMs() - waitStartMs_ > waitMs_) {
            std::fprintf(stderr, "dosutil: line %d: \"wait\" timed out\n", step.line);
            Finish("stuck");
            continue;
          }
          Sleep(std::max(timeoutMs, 1));
          return false;
        case Step::Kind::kIdle:
          if (idleLeft_ < 0) idleLeft_ = step.count;
          if (idleLeft_ == 0) {
            idleLeft_ = -1;
            ++next_;
            continue;
          }
          --idleLeft_;
          // A poll that would wait for input waits as long as the longest bounded one.
          Sleep(timeoutMs < 0 ? idle::kLongestShortWaitMs : timeoutMs);
          return false;
        case Step::Kind::kKey:
          ++next_;
          keyboard::Push(step.key);
          return true;
        default:
          ++next_;
          DeliverMouse(step);
          return true;
      }
    }
  }

  void DeliverMouse(const Step& step) {
    switch (step.kind) {
      case Step::Kind::kPress:
        held_ = step.buttons;
        break;
      case Step::Kind::kRelease:
        held_ = 0;
        break;
      case Step::Kind::kClick:
        pendingRelease_ = true;
        held_ = 0;
        mouse::Input(step.row, step.col, step.buttons);
        row_ = step.row;
        col_ = step.col;
        return;
      default:
        break;
    }
    row_ = step.row;
    col_ = step.col;
    mouse::Input(row_, col_, held_);
  }

  // The press of a click stays latched in the driver until a read has seen it.
  void ReleaseClick() {
    pendingRelease_ = false;
    mouse::Input(row_, col_, held_);
  }

  static bool ScreenShows(const std::string& text) {
    const VideoMemory& video = Video();
    std::string row(kScreenCols, ' ');
    for (int r = 1; r <= kScreenRows; ++r) {
      const Cell* cells = video.Row(r);
      for (int c = 0; c < kScreenCols; ++c) row[c] = static_cast<char>(cells[c].ch);
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }

  static void Sleep(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  void Snap(const std::string& name) {
    ScreenSnapshot snapshot = TakeSnapshot(Video(), record_->beeps, record_->title);
    if (!snapshotDir_.empty() && !WriteSnapshot(snapshotDir_, name, snapshot)) {
      std::fprintf(stderr, "dosutil: cannot write snapshot %s in %s\n", name.c_str(), snapshotDir_.c_str());
    }
    record_->snapshots[name] = std::move(snapshot);
  }

  // The script can go no further: the program ends, or, where a hold lives (a file half
  // written: pc/EndHold.h), once the holder has stopped with every file whole; no input
  // comes meanwhile.
  void Finish(const std::string& name) {
    Snap(name);
    if (inProcess_) throw HeadlessScriptEnded(name);
    std::fflush(nullptr);
    if (pc::HoldEndOfInput(kHeadlessScriptEndStatus)) {
      finished_ = true;
      return;
    }
    std::exit(kHeadlessScriptEndStatus);
  }

  headless::Script script_;
  std::string snapshotDir_;
  bool inProcess_;
  int waitMs_;
  std::shared_ptr<HeadlessRecord> record_;
  std::size_t next_ = 0;
  std::int64_t waitStartMs_ = -1;
  int idleLeft_ = -1;
  int held_ = 0;  // buttons held by press steps
  int row_ = 1, col_ = 1;
  bool pendingRelease_ = false;
  bool finished_ = false;  // used up under a hold: the program ends when the hold goes
};

bool ReadWhole(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return true;
}

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend(const std::string& scriptPath, std::string& error) {
  std::string text;
  if (!ReadWhole(scriptPath, text)) {
    error = "cannot read the headless script " + scriptPath;
    return nullptr;
  }
  headless::Script script;
  if (!headless::ParseScript(text, script, error)) return nullptr;
  std::string dir;
  if (const char* chosen = std::getenv(kHeadlessSnapshotVariable); chosen && *chosen) {
    dir = chosen;
  } else {
    dir = std::filesystem::path(scriptPath).parent_path().string();
    if (dir.empty()) dir = ".";
  }
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);  // a write failure is reported per snapshot
  return std::make_unique<HeadlessBackend>(std::move(script), dir, false, kHeadlessWaitMs);
}

std::shared_ptr<const HeadlessRecord> InstallHeadlessScript(const std::string& scriptText, std::string& error,
                                                            const std::string& snapshotDir, int waitMs) {
  headless::Script script;
  if (!headless::ParseScript(scriptText, script, error)) return nullptr;
  auto backend = std::make_unique<HeadlessBackend>(std::move(script), snapshotDir, true, waitMs);
  auto record = backend->record();
  InstallBackend(std::move(backend));
  return record;
}

}  // namespace platform
