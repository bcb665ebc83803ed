#pragma once
// The script of the headless back end, parsed into steps: keys, mouse input, snapshots,
// waits for a text, idle polls. The language is described in tests/README.md.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/KeyboardBuffer.h"

namespace platform::headless {

struct Step {
  enum class Kind { kKey, kPress, kRelease, kMove, kClick, kWait, kSnap, kIdle };
  Kind kind = Kind::kKey;
  PcKey key;          // kKey
  int row = 0;        // mouse steps, 1-based
  int col = 0;
  int buttons = 0;    // kPress, kClick: bit 0 left, bit 1 right, bit 2 middle
  std::string text;   // kWait: code page 437 bytes; kSnap: the snapshot's name
  int count = 0;      // kIdle
  int line = 0;       // where it stands in the script
  bool IsMouse() const { return kind == Kind::kPress || kind == Kind::kRelease || kind == Kind::kMove || kind == Kind::kClick; }
};

struct Script {
  std::vector<Step> steps;
  bool mouse = false;  // whether the back end reports a mouse
};

// Parses a whole script; false with "line N: ..." in error on the first bad line.
bool ParseScript(std::string_view text, Script& script, std::string& error);

// A key by its script name (Enter, F1, Alt-X, Ctrl-C, a single character, or ascii:scan).
bool KeyByName(std::string_view name, PcKey& key);

}  // namespace platform::headless
