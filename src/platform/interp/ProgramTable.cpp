/*
 * Resolves a command name to the host program to exec by asking three sources in turn: overrides
 * set at run time, the shipped programs, and two names whose defaults come from environment
 * variables. The first source that knows the name decides, so a known name whose program cannot be
 * found gives nothing and the next source is not tried. Names go through TableName both when an
 * override is stored and when it is looked up, which is what makes the keys match. The overrides
 * and the shipped folder are process-wide state without a lock.
 */
#include "platform/interp/ProgramTable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

#include "platform/interp/CommandInterpreter.h"
#include "platform/interp/CommandLineWords.h"

namespace platform {

namespace {

struct ShippedProgram {
  std::string_view name;
  std::string_view file;
};

constexpr std::array<ShippedProgram, 4> kShippedPrograms{{
    {"FORMAT", "dosformat"},
    {"DISKCOPY", "doscopy"},
    {"BRISANOT", "brisanot"},
    {"TORMELIK", "tormelik"},
}};

constexpr std::string_view kViewer = "POVILARN";
constexpr std::string_view kWordProcessor = "KALDUMER";
constexpr std::string_view kDefaultViewer = "less";
constexpr std::string_view kDefaultWordProcessor = "vi";

std::map<std::string, std::string>& Overrides() {
  static std::map<std::string, std::string> overrides;
  return overrides;
}

// Empty means not set: ShippedProgramDir then answers with the executable's folder, and
// ShippedProgramPath adds a second place to look.
std::string& ShippedDirSetting() {
  static std::string dir;
  return dir;
}

std::string ExecutableDir() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return ".";
  // readlink writes no terminator, so the count it returns sets the length. A program directly in
  // the root gives an empty folder, which still works once "/" and a file name are appended.
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// FORMAT.COM and FORMAT.EXE are FORMAT.
std::string TableName(const std::string& name) {
  std::string upper = UpperCase(name);
  for (std::string_view ext : {".COM", ".EXE"}) {
    // The size test keeps a name that is just ".COM" from becoming empty. The extensions are tried
    // once each in this order, so X.EXE.COM becomes X but X.COM.EXE becomes X.COM.
    if (upper.size() > ext.size() && upper.ends_with(ext)) {
      upper.resize(upper.size() - ext.size());
    }
  }
  return upper;
}

// A variable that is set but empty counts as unset, so PAGER="" still leads to the default viewer.
const char* SetVariable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Expects the name as TableName returns it, in capitals. An empty result tells LookUpProgram that
// the name is unknown.
std::string DefaultHostCommand(std::string_view name) {
  if (name == kViewer) {
    if (const char* pager = SetVariable("PAGER")) return pager;
    return std::string(kDefaultViewer);
  }
  if (name == kWordProcessor) {
    if (const char* visual = SetVariable("VISUAL")) return visual;
    if (const char* editor = SetVariable("EDITOR")) return editor;
    return std::string(kDefaultWordProcessor);
  }
  return {};
}

// A host command's words, with its program found.
std::optional<ProgramEntry> HostEntry(const std::string& command) {
  auto words = SplitHostCommand(command);
  if (!words) return std::nullopt;
  auto program = FindExecutable(words->front());
  if (!program) return std::nullopt;
  // The path found goes into program, while words keeps the command as written: "less -R" may exec
  // /usr/bin/less with argv[0] "less" and "-R" before the user's arguments.
  return ProgramEntry{*program, std::move(*words), ProgramKind::kHost};
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  // Directories usually pass the X_OK test too, so the regular-file test is what rules them out.
  // stat follows links, so a link to an executable file is accepted.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

void SetProgram(const std::string& name, const std::string& hostCommand) {
  // A later setting for the same name replaces the earlier one. The command is not checked here;
  // one that cannot be split or found makes LookUpProgram return nothing.
  Overrides()[TableName(name)] = hostCommand;
}

void ClearProgramOverrides() { Overrides().clear(); }

std::string ProgramSettingError(std::string_view name, std::string_view command) {
  if (name.empty()) return "needs NAME=COMMAND";
  for (const char c : name) {
    const bool fits = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.';
    if (!fits) return "'" + std::string(name) + "' is not a program name";
  }
  if (!SplitHostCommand(command)) return std::string(name) + ": the command has an open quote or no word";
  return {};
}

void SetShippedProgramDir(const std::string& dir) { ShippedDirSetting() = dir; }

std::string ShippedProgramDir() {
  return ShippedDirSetting().empty() ? ExecutableDir() : ShippedDirSetting();
}

namespace {

// In the build tree the programs lie beside dosutil; installed, they lie in
// PREFIX/libexec/dosutil, off the user's PATH (DOSUTIL_LIBEXEC_FROM_BIN leads there from
// PREFIX/bin).
std::optional<std::string> ShippedProgramPath(std::string_view file) {
  const std::string dir = ShippedProgramDir();
  std::vector<std::string> places{dir + "/" + std::string(file)};
  // A folder set explicitly is the one place searched; the libexec place is added just for the
  // default folder.
  if (ShippedDirSetting().empty()) places.push_back(dir + "/" DOSUTIL_LIBEXEC_FROM_BIN "/" + std::string(file));
  for (const std::string& place : places)
    if (IsExecutableFile(place)) return place;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindExecutable(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (IsExecutableFile(name)) return name;
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  // The fallback list is for a PATH that is unset. A PATH set to an empty string is one empty
  // entry, so nothing is found.
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    // An empty entry would mean the current folder; it is passed over, so that a file lying
    // where dosutil was started never stands in for a program.
    const std::string dir(dirs.substr(0, colon));
    if (!dir.empty() && IsExecutableFile(dir + "/" + name)) return dir + "/" + name;
    if (colon == std::string_view::npos) return std::nullopt;
    dirs.remove_prefix(colon + 1);
  }
}

std::optional<ProgramEntry> LookUpProgram(const std::string& name) {
  const std::string key = TableName(name);
  if (auto set = Overrides().find(key); set != Overrides().end()) return HostEntry(set->second);
  for (const ShippedProgram& shipped : kShippedPrograms) {
    if (key != shipped.name) continue;
    const auto path = ShippedProgramPath(shipped.file);
    if (!path) return std::nullopt;
    return ProgramEntry{*path, {*path}, ProgramKind::kSpeaksDos};
  }
  const std::string command = DefaultHostCommand(key);
  if (command.empty()) return std::nullopt;
  return HostEntry(command);
}

}  // namespace platform
