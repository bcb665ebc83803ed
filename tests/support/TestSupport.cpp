/*
 * Gives tests scratch folders, runs of host programs and screen snapshots to compare. Run borrows
 * a ScratchDir for the child's two output streams and reads them back once the child has ended.
 * Snapshot::Load gathers the text of the snapshot files and leaves the parsing to Parse, which
 * also takes text held in memory; Info and Text then read what Parse stored.
 */
#include "support/TestSupport.h"

#include "platform/pc/Cp437.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "dosutil-test-XXXXXX").string();
  // mkdtemp puts the real name in place of the X's within the string itself, so path_ is taken
  // from it only afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The error_code overloads report failures here instead of throwing, which a destructor must not
  // do.
  std::error_code ec;
  // Read-only entries are made writable first so that everything can go.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Changing permissions follows a symlink and could alter a file outside the folder, so links
    // are passed over. A folder gets its rights before the iterator steps into it.
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

void ScratchDir::Write(const std::string& relative, const std::string& content) const {
  const fs::path target = fs::path(path_) / relative;
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary);
  out << content;
}

std::string ScratchDir::Read(const std::string& relative) const {
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void ScratchDir::MakeDir(const std::string& relative) const { fs::create_directories(fs::path(path_) / relative); }

RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& workingDir) {
  ScratchDir io;
  const std::string outPath = io / "out", errPath = io / "err";
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  for (const auto& extra : env) environment.push_back(extra);
  // These hold pointers into the strings of environment and argvCopy, so neither may change before
  // execve. Both lists must end in a null pointer.
  std::vector<char*> envp, args;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvCopy = argv;
  for (auto& a : argvCopy) args.push_back(a.data());
  args.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(126);
    // execve does not search PATH, so argv[0] must be a path to the program. Status 127 means it
    // could not be started, 126 that the working directory could not be entered.
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  RunResult result;
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // A child killed by signal 11 gives 139.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = io.Read("out");
  result.err = io.Read("err");
  return result;
}

namespace {

std::vector<char32_t> DecodeUtf8(const std::string& text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes follow. E2 95 94 has two: 2, then 0x95, then 0x2554.
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += 1 + extra;
  }
  return out;
}

}  // namespace

bool Snapshot::Load(const std::string& dir, const std::string& name) {
  auto slurp = [](const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    content = text.str();
    return true;
  };
  std::string text, attr, infoText;
  if (!slurp(dir + "/" + name + ".txt", text) || !slurp(dir + "/" + name + ".attr", attr)) return false;
  // The .info file is optional: without it infoText stays empty and the load can still succeed.
  slurp(dir + "/" + name + ".info", infoText);
  return Parse(text, attr, infoText);
}

bool Snapshot::Parse(const std::string& textContent, const std::string& attrContent, const std::string& infoText) {
  rows.clear();
  attrs.clear();
  info.clear();
  std::istringstream text(textContent), attr(attrContent), infoLines(infoText);
  std::string line;
  while (std::getline(text, line)) rows.push_back(line);
  while (std::getline(attr, line)) {
    std::vector<int> row;
    // Two hex digits make one cell, so "1F07" gives 31 and 7; stoi throws on text that is not hex.
    for (std::size_t i = 0; i + 1 < line.size(); i += 2) row.push_back(std::stoi(line.substr(i, 2), nullptr, 16));
    if (row.size() != 80) return false;
    attrs.push_back(row);
  }
  while (std::getline(infoLines, line)) info.push_back(line);
  return rows.size() == 25 && attrs.size() == 25;
}

std::string Snapshot::Info(const std::string& key) const {
  for (const auto& line : info) {
    // The space after the key keeps it from matching a longer word that begins the same way.
    if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
    if (line == key) return {};
  }
  return {};
}

std::string Snapshot::Text(int row, int col, int length) const {
  // Decoding first makes columns count characters, not bytes. A row outside the snapshot throws,
  // while a run past the row's end is cut short.
  const std::vector<char32_t> cells = DecodeUtf8(rows.at(row - 1));
  std::string out;
  for (int c = col; c < col + length && c - 1 < static_cast<int>(cells.size()); ++c) platform::AppendUtf8(out, cells[c - 1]);
  return out;
}

}  // namespace testsupport
