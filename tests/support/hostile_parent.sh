#!/usr/bin/env bash
# Runs a test the way a user who already uses the program would: HOME and the XDG folders
# hold a dosutil.conf of their own, diskette folders with files in them and a trash that
# cannot take anything, and every DOSUTIL_* variable the program reads is set. CTest starts
# every test through this script, so a test passes only when its own home (the hermetic
# helpers of tests/support and tests/e2e/lib) keeps all of this away from it.
# Usage: hostile_parent.sh FOLDER COMMAND [ARG...]   (FOLDER: made when missing)
set -u
[ $# -ge 2 ] || { echo "usage: hostile_parent.sh FOLDER COMMAND [ARG...]" >&2; exit 2; }
root=$1
shift

# Writes a file whole (through a temporary and a rename), so that tests started at the same
# time never see half of it.
put() {
  local tmp
  tmp=$(mktemp "$1.XXXXXX") && printf '%s\n' "$2" >"$tmp" && mv -f "$tmp" "$1"
}

make_user_home() {
  local conf=$root/home/.config/dosutil/dosutil.conf
  [ -f "$conf" ] && return 0
  mkdir -p "$root/home/.config/dosutil" "$root/home/.local/share/dosutil/Z/ZOLT" \
    "$root/home/.local/state" "$root/user-a" "$root/user-c/USER" || return 1
  put "$root/user-a/USERFILE.TXT" "a file on the user's own A:"
  put "$root/user-c/USER/USERFILE.TXT" "a file on the user's own C:"
  put "$root/home/.local/share/dosutil/Z/ZOLT/CONFIG.IFO" '"Q:","USER","MONO","0"'
  # The trash is a file: throwing anything away into the user's trash fails.
  put "$root/home/.local/share/Trash" "not a folder"
  put "$root/headless-script" "this line makes a headless run stop at once"
  put "$root/media-state" "garbage"
  put "$conf" "# The user's own settings: no test may see them.
drive A=$root/user-a
drive B=$root/user-a,ro
drive C=$root/user-c
cwd C:\\USER
program POVILARN=/bin/false
program ZU=/bin/false"
}

make_user_home || { echo "hostile_parent.sh: cannot make $root" >&2; exit 1; }

export HOME=$root/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_STATE_HOME=$HOME/.local/state
export XDG_CACHE_HOME=$HOME/.cache XDG_RUNTIME_DIR=$root/runtime-gone
export DOSUTIL_DRIVES="A=$root/user-a;C=$root/user-c" DOSUTIL_CWD='C:\USER' DOSUTIL_CURDIRS='C:\USER'
export DOSUTIL_MEDIA=$root/media-state DOSUTIL_HEADLESS=$root/headless-script DOSUTIL_SNAPSHOTS=$root/snapshots
export DOSUTIL_JOBS=1
exec "$@"
