#pragma once
// The user's own folders of the XDG base directories: where data and state of this user
// belong. Each is its variable when that is an absolute path, else its place under HOME.

#include <string>

namespace platform::drives {

enum class UserFolder {
  kData,   // $XDG_DATA_HOME, else ~/.local/share
  kState,  // $XDG_STATE_HOME, else ~/.local/state
};

// Empty when neither the variable nor HOME is an absolute path.
std::string UserFolderPath(UserFolder folder);

}  // namespace platform::drives
