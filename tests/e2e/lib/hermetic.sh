# A home of the test's own for the script tests: HOME, the XDG folders and TMPDIR in a fresh
# scratch folder, and none of the user's DOSUTIL_* variables. So no script (nor the program
# it runs) reads the user's dosutil.conf, trash or drive list.
#
# Sourced: hermetic_env DIR sets the variables to folders made beneath DIR.
# Run: bash hermetic.sh COMMAND [ARG...] runs the command so, in a folder removed afterwards,
# and exits with its status. tests/CMakeLists.txt runs every script test this way.

hermetic_env() {
  local root=$1 name
  mkdir -p "$root/home/.config" "$root/home/.local/share" "$root/home/.local/state" \
    "$root/home/.cache" "$root/runtime" "$root/tmp" || return 1
  chmod 700 "$root/runtime" "$root/tmp"
  export HOME="$root/home"
  export XDG_CONFIG_HOME="$root/home/.config" XDG_DATA_HOME="$root/home/.local/share"
  export XDG_STATE_HOME="$root/home/.local/state" XDG_CACHE_HOME="$root/home/.cache"
  export XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp"
  unset XDG_CONFIG_DIRS XDG_DATA_DIRS
  for name in $(compgen -e); do
    case $name in DOSUTIL_*) unset "$name" ;; esac
  done
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  [ $# -gt 0 ] || { echo "usage: bash hermetic.sh COMMAND [ARG...]" >&2; exit 2; }
  hermetic_root=$(mktemp -d "${TMPDIR:-/tmp}/dosutil-home-XXXXXX") || exit 1
  (hermetic_env "$hermetic_root" && exec "$@")
  status=$?
  chmod -R u+w "$hermetic_root" 2>/dev/null
  rm -rf "$hermetic_root"
  exit $status
fi
