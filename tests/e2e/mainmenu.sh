#!/usr/bin/env bash
# The module in tmux at 80 x 25 on the demo set-up, started the way scripts/run starts it:
# without the launch tag it prints its message and ends; with it the main menu shows, Down
# moves the highlight, an item that returns brings the menu back on "Format Diskettes",
# and Esc ends the module with the terminal given back.
# Usage: bash mainmenu.sh <path-to-dosutil> <bin-dir>
set -u
dosutil=$(realpath "$1")
bindir=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# The launch tag of this build, as scripts/run reads it.
tag=$(sed -n 's/^DOSUTIL_LAUNCH_TAG:[A-Z]*=//p' "$bindir/../CMakeCache.txt" 2>/dev/null)
tag=${tag:-ZU}
scratch=$(mktemp -d)
server="dosutil-mainmenu-$$"
tm() { tmux -L "$server" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  chmod -R u+w "$scratch" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tm capture-pane -p -t main 2>/dev/null
  exit 1
}

# Waits until the pane's row (1-25) matches the pattern, for up to 10 s.
wait_row() {
  local row=$1 pattern=$2 deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    tm capture-pane -p -t main 2>/dev/null | sed -n "${row}p" | grep -q -- "$pattern" && return 0
    sleep 0.05
  done
  return 1
}

# Waits until some row of the pane matches the pattern, for up to 10 s.
wait_screen() {
  local pattern=$1 deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    tm capture-pane -p -t main 2>/dev/null | grep -q -- "$pattern" && return 0
    sleep 0.05
  done
  return 1
}

mapfile -t options < <(XDG_DATA_HOME="$scratch/data" bash "$root/scripts/demo.sh")
home="$scratch/data/dosutil/demo/C/ZOLT"
[ -f "$home/CONFIG.IFO" ] || fail "demo set-up has no CONFIG.IFO"
quoted=$(printf '%q ' "$dosutil" "${options[@]}")

tm new-session -d -s main -x 80 -y 25 "cd $(printf %q "$home") && bash" || fail "tmux did not start"
tm set -s escape-time 10
tm set -g status off

# Without the tag, and with the tag followed by more: the message on the first row, the end.
tm send-keys -t main "clear; $quoted; echo \"STATUS \$?\"" Enter
wait_row 2 '^STATUS 1$' || fail "no end without the tag"
wait_row 1 '^This module can only be used as part of quorvane ZOLT (TM) V5.1' || fail "no message without the tag"
tm send-keys -t main "clear; $quoted -- $tag MORE; echo \"STATUS \$?\"" Enter
wait_row 2 '^STATUS 1$' || fail "no end with the tag followed by more"
wait_row 1 '^This module can only be used as part of quorvane ZOLT (TM) V5.1' || fail "no message with more after the tag"

# With the tag: the main menu.
tm send-keys -t main "clear; $quoted -- $tag; echo \"STATUS \$?\"" Enter
wait_row 12 '(ESC)   Quit' || fail "main menu not shown"
wait_row 3 '║   DOS/Disk Utility  Menu   ║' || fail "menu title"
wait_row 5 '║ ► Format Diskettes...... ◄ ║' || fail "highlight not on item 1"
wait_row 22 'quorvane ZOLT (TM) V5.1              Utility Module.' || fail "banner"
[ "$(tm display -p -t main '#{alternate_on}')" = 1 ] || fail "alternate screen not on"
# The highlight in black on white, its pointers in light red.
tm capture-pane -p -e -t main | sed -n 5p | grep -q $'\e\[30m\e\[47m Format Diskettes' || fail "highlight colours"

tm send-keys -t main Down
wait_row 6 '║ ► File Maintenance...... ◄ ║' || fail "Down did not move the highlight"
wait_row 5 '║   Format Diskettes......   ║' || fail "old highlight not removed"
tm send-keys -t main Down Enter
wait_row 5 '║ ► Format Diskettes...... ◄ ║' || fail "highlight not back on item 1 after DOS DiskCopy"
wait_row 7 '║   DOS DiskCopy..........   ║' || fail "item 3 not plain again"

tm send-keys -t main Escape
wait_row 1 '^STATUS 0$' || fail "Esc did not end the module"
[ "$(tm display -p -t main '#{alternate_on}')" = 0 ] || fail "alternate screen left on"
[ "$(tm display -p -t main '#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}')" = 0000 ] ||
  fail "mouse reporting left on"
[ "$(tm display -p -t main '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
tm send-keys -t main "clear; stty -a | tr ' ' '\n' | grep -cxE 'icanon|echo' | sed 's/^/MODES /'" Enter
wait_screen '^MODES 2$' || fail "terminal settings not restored"
echo "PASS"
