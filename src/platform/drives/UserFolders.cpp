/*
 * Looks up a user folder in the environment at each call, passing over a variable that is unset,
 * empty or not absolute.
 */
#include "platform/drives/UserFolders.h"

#include <cstdlib>

namespace platform::drives {

std::string UserFolderPath(UserFolder folder) {
  const bool data = folder == UserFolder::kData;
  const char* own = std::getenv(data ? "XDG_DATA_HOME" : "XDG_STATE_HOME");
  if (own && own[0] == '/') return own;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + (data ? "/.local/share" : "/.local/state");
  return {};
}

}  // namespace platform::drives
