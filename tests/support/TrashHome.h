#pragma once
// A trash of the test's own: XDG_DATA_HOME points into a scratch folder while it lives, so
// nothing a test throws away reaches the user's trash.

#include <cstdlib>
#include <string>

#include "support/TestSupport.h"

namespace testsupport {

class TrashHome {
 public:
  explicit TrashHome(const ScratchDir& scratch) : data_(scratch / "data") {
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old) saved_ = old, hadOld_ = true;
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
  }
  ~TrashHome() {
    if (hadOld_) {
      setenv("XDG_DATA_HOME", saved_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  TrashHome(const TrashHome&) = delete;
  TrashHome& operator=(const TrashHome&) = delete;

  std::string Dir() const { return data_ + "/Trash"; }
  std::string Files(const std::string& name) const { return Dir() + "/files/" + name; }
  std::string Info(const std::string& name) const { return Dir() + "/info/" + name + ".trashinfo"; }

 private:
  std::string data_;
  std::string saved_;
  bool hadOld_ = false;
};

}  // namespace testsupport
