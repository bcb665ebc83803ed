/*
 * Turns a key's ASCII and scan codes into text for display. A nonzero ASCII code decides the name
 * alone; otherwise the scan code is looked up first in a table of single keys, then in runs of
 * consecutive codes whose names can be computed. The tables are constant and nothing is kept
 * between calls.
 */
#include "platform/pc/KeyNames.h"

#include <array>
#include <string_view>

namespace platform {

namespace {

struct ScanName {
  std::uint8_t scan;
  std::string_view name;
};

// Extended keys by scan code, other than the runs filled in by RunName below.
constexpr std::array<ScanName, 52> kScanNames = {{
    {1, "Alt-Esc"},       {3, "Ctrl-@"},        {14, "Alt-Backspace"}, {15, "Shift-Tab"},
    {26, "Alt-["},        {27, "Alt-]"},        {28, "Alt-Enter"},     {39, "Alt-;"},
    {40, "Alt-'"},        {41, "Alt-`"},        {43, "Alt-\\"},        {51, "Alt-,"},
    {52, "Alt-."},        {53, "Alt-/"},        {71, "Home"},          {72, "Up"},
    {73, "PgUp"},         {75, "Left"},         {76, "Center"},        {77, "Right"},
    {79, "End"},          {80, "Down"},         {81, "PgDn"},          {82, "Ins"},
    {83, "Del"},          {115, "Ctrl-Left"},   {116, "Ctrl-Right"},   {117, "Ctrl-End"},
    {118, "Ctrl-PgDn"},   {119, "Ctrl-Home"},   {130, "Alt--"},        {131, "Alt-="},
    {132, "Ctrl-PgUp"},   {141, "Ctrl-Up"},     {143, "Ctrl-Center"},  {145, "Ctrl-Down"},
    {146, "Ctrl-Ins"},    {147, "Ctrl-Del"},    {148, "Ctrl-Tab"},     {151, "Alt-Home"},
    {152, "Alt-Up"},      {153, "Alt-PgUp"},    {155, "Alt-Left"},     {157, "Alt-Right"},
    {159, "Alt-End"},     {160, "Alt-Down"},    {161, "Alt-PgDn"},     {162, "Alt-Ins"},
    {163, "Alt-Del"},     {165, "Alt-Tab"},     {133, "F11"},          {134, "F12"},
}};

// Runs of scan codes: the first code, the texts in order.
struct ScanRun {
  std::uint8_t first;
  std::string_view prefix;
  std::string_view keys;  // one character per key, or "F" for function keys counted from 1
};
// The runs overlap neither each other nor the single keys, so their order does not affect the
// result. The keys "F" and "f" are markers, not key texts: "F" stands for ten numbered function
// keys, "f" for the six mixed names listed in RunName.
constexpr std::array<ScanRun, 9> kScanRuns = {{
    {16, "Alt-", "QWERTYUIOP"}, {30, "Alt-", "ASDFGHJKL"}, {44, "Alt-", "ZXCVBNM"},
    {120, "Alt-", "1234567890"}, {59, "", "F"},            {84, "Shift-", "F"},
    {94, "Ctrl-", "F"},          {104, "Alt-", "F"},       {135, "", "f"},
}};

std::string RunName(std::uint8_t scan) {
  for (const ScanRun& run : kScanRuns) {
    // The offset is an int, so a scan code below the run gives a negative number and fails the
    // range tests. Scan 63 in the run from 59 gives 4, hence "F5".
    const int i = scan - run.first;
    if (run.keys == "F" && i >= 0 && i < 10) return std::string(run.prefix) + "F" + std::to_string(i + 1);
    if (run.keys == "f" && i >= 0 && i < 6) {  // 135-140: Shift, Ctrl, Alt with F11 and F12
      constexpr std::array<std::string_view, 6> kNames = {"Shift-F11", "Shift-F12", "Ctrl-F11",
                                                          "Ctrl-F12",  "Alt-F11",   "Alt-F12"};
      return std::string(kNames[static_cast<std::size_t>(i)]);
    }
    // The size test keeps the one-character markers from being read as key lists. Scan 46 is
    // offset 2 in the run from 44, so it becomes "Alt-C".
    if (run.keys.size() > 1 && i >= 0 && i < static_cast<int>(run.keys.size()))
      return std::string(run.prefix) + run.keys[static_cast<std::size_t>(i)];
  }
  return {};
}

std::string AsciiName(std::uint8_t ch) {
  // Codes 8, 9 and 13 also lie in the Ctrl-letter range below, so they must be picked out first,
  // or Enter would be named "Ctrl-M".
  switch (ch) {
    case 8: return "Backspace";
    case 9: return "Tab";
    case 13: return "Enter";
    case 27: return "Esc";
    case 32: return "Space";
    case 28: return "Ctrl-\\";
    case 29: return "Ctrl-]";
    case 30: return "Ctrl-^";
    case 31: return "Ctrl-_";
    case 127: return "Ctrl-Backspace";
    default: break;
  }
  // Code 3 gives 'A' + 3 - 1, which is "Ctrl-C".
  if (ch >= 1 && ch <= 26) return std::string("Ctrl-") + static_cast<char>('A' + ch - 1);
  // The byte goes out unchanged, so one above 127 is still in code page 437 and not UTF-8.
  return std::string(1, static_cast<char>(ch));
}

}  // namespace

std::string PcKeyName(PcKey key) {
  if (key.ascii != 0) return AsciiName(key.ascii);
  for (const ScanName& s : kScanNames)
    if (s.scan == key.scan) return std::string(s.name);
  // A key with both codes 0 is in neither table and ends as "?".
  if (std::string name = RunName(key.scan); !name.empty()) return name;
  return "?";
}

std::string PcKeyCode(PcKey key) {
  if (key.ascii != 0) return "ASCII " + std::to_string(key.ascii);
  return "0, scan " + std::to_string(key.scan);
}

}  // namespace platform
