// Every test process gets a home of its own before main runs: HOME, the XDG folders and
// TMPDIR point into a fresh scratch folder, and no DOSUTIL_* variable of the user's survives.
// So no test (nor a program it starts) reads the user's dosutil.conf, trash or drive list,
// and what a test leaves in its temporary folder goes with the scratch folder. This
// file is linked into every GoogleTest executable by tests/CMakeLists.txt; nothing needs to
// ask for it.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

namespace fs = std::filesystem;

constexpr const char* kOwnPrefix = "DOSUTIL_";

struct XdgFolder {
  const char* variable;
  const char* relative;  // beneath the scratch home
};
constexpr XdgFolder kXdgFolders[] = {
    {"XDG_CONFIG_HOME", "home/.config"},
    {"XDG_DATA_HOME", "home/.local/share"},
    {"XDG_STATE_HOME", "home/.local/state"},
    {"XDG_CACHE_HOME", "home/.cache"},
    {"XDG_RUNTIME_DIR", "runtime"},
    {"TMPDIR", "tmp"},
};

void DropOwnVariables() {
  std::vector<std::string> names;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, kOwnPrefix, std::strlen(kOwnPrefix)) != 0) continue;
    const char* equals = std::strchr(*e, '=');
    names.emplace_back(*e, equals ? static_cast<std::size_t>(equals - *e) : std::strlen(*e));
  }
  for (const auto& name : names) unsetenv(name.c_str());
}

class HermeticEnvironment {
 public:
  HermeticEnvironment() : owner_(getpid()) {
    std::string pattern = (fs::temp_directory_path() / "dosutil-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      // Without a home of its own the test must not run on the user's: stop here.
      std::perror("dosutil tests: cannot make a scratch home");
      std::_Exit(1);
    }
    root_ = pattern;
    const std::string home = root_ + "/home";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    for (const auto& folder : kXdgFolders) {
      const std::string path = root_ + "/" + folder.relative;
      fs::create_directories(path);
      fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
      setenv(folder.variable, path.c_str(), 1);
    }
    unsetenv("XDG_CONFIG_DIRS");
    unsetenv("XDG_DATA_DIRS");
    DropOwnVariables();
  }
  ~HermeticEnvironment() {
    // A forked child that exits without exec must not take the parent's home with it.
    if (getpid() != owner_) return;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
  }
  HermeticEnvironment(const HermeticEnvironment&) = delete;
  HermeticEnvironment& operator=(const HermeticEnvironment&) = delete;

 private:
  pid_t owner_;
  std::string root_;
};

const HermeticEnvironment kHermeticEnvironment;

}  // namespace

}  // namespace testsupport
