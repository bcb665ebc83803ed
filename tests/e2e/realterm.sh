#!/usr/bin/env bash
# The module in real terminal emulators, not tmux: xterm (and rxvt-unicode where it is
# installed) at 80 x 25 on a virtual X server of the test's own, keys and clicks sent by
# xdotool, the screen read back through the terminal's own screen dump. It checks the
# main menu and its highlight, that Down moves it, that a click on "Update Directory Tree"
# runs it (its files appear) and that moving the mouse afterwards leaves the menu taking
# keys, that a larger window is black beyond the 80 x 25 screen, that Esc ends the module
# with the terminal's settings as they were, and (xterm) that the user's modifyOtherKeys
# is back after the module and that keys it would change arrive in the PC's form.
# Usage: bash realterm.sh <path-to-dosutil> <bin-dir>
set -u
source "$(dirname "$0")/lib/x11.sh"
source "$(dirname "$0")/lib/demo.sh"
command -v xterm >/dev/null || skip "xterm is not installed"
x11_start realterm
export LC_ALL=C.UTF-8
demo_setup "$1" "$2"

# What runs in the terminal: the module between two readings of the terminal's settings,
# then one read of what the next key sends.
cat >"$work/inside.sh" <<SCRIPT
cd $(printf %q "$home") || exit 1
stty -a >"$work/stty.before"
echo "BEFORE THE MODULE"
$quoted -- $tag
echo "STATUS \$?"
stty -a >"$work/stty.after"
stty raw -echo min 1 time 5
dd bs=64 count=1 of="$work/key.tmp" 2>/dev/null && mv "$work/key.tmp" "$work/key.after"
stty sane
SCRIPT

x11_last_screen="$work/screen.txt"

# The terminal's screen dump as plain text in screen.txt (one line a row) and, where the
# terminal gives them, with its colours in screen.raw.
# The key is pressed again each second that no dump comes (a window still being mapped).
dump_with() {
  local key=$1 done_test=$2 deadline=$((SECONDS + 10)) tries
  while ((SECONDS < deadline)); do
    xdotool key "$key"
    for ((tries = 0; tries < 20; tries++)); do
      eval "$done_test" && return 0
      sleep 0.05
    done
  done
  fail "$term wrote no screen dump"
}
dump_xterm() {
  rm -f "$work"/xterm-dump*
  local dump
  dump_with F20 'dump=$(ls "$work"/xterm-dump* 2>/dev/null | head -1); [ -n "$dump" ] && [ "$(tr -cd "\n" <"$dump" | wc -c)" -ge "$rows" ]'
  tr -d '\r' <"$dump" >"$work/screen.raw"
  sed -e 's/\x1b#5//g' -e 's/\x1b\[[0-9;]*m//g' "$work/screen.raw" >"$work/screen.txt"
}
dump_urxvt() {
  rm -f "$work/urxvt-dump"
  dump_with Print 'test -f "$work/urxvt-dump"'
  cp "$work/urxvt-dump" "$work/screen.txt"
  : >"$work/screen.raw"
}

row() { sed -n "${1}p" "$work/screen.txt"; }
row_is() { [ "$(row "$1")" = "$2" ]; }
row_has() { row "$1" | grep -qF -- "$2"; }
# Dumps the screen until the row shows the text; the status says whether it did.
until_row() {
  want_row=$1 want_text=$2
  x11_until eval 'dump_$term; row_has "$want_row" "$want_text"'
}
# The row (1-25) with the menu's highlight pointers.
highlight_row() { grep -n '► .* ◄' "$work/screen.txt" | head -1 | cut -d: -f1; }

run_in() {
  term=$1
  rows=25
  echo "--- $term"
  rm -f "$work"/stty.* "$work/key.after" "$home"/CDIRTREE.*
  case $term in
    xterm)
      # The user's resources ask for modifyOtherKeys 2; F20 dumps the screen with colours.
      xterm -u8 -geometry 80x25 -b 0 +sb -xrm '*modifyOtherKeys: 2' \
        -xrm '*VT100.translations: #override <Key>F20: print-immediate()' \
        -xrm "*printFileImmediate: $work/xterm-dump" -xrm '*printModeImmediate: 2' \
        -xrm '*printOptsImmediate: 1' -e bash "$work/inside.sh" &
      ;;
    urxvt)
      urxvt -geometry 80x25 -b 0 +sb -print-pipe "cat >$work/urxvt-dump.tmp && mv $work/urxvt-dump.tmp $work/urxvt-dump" \
        -e bash "$work/inside.sh" &
      ;;
  esac
  local pid=$!
  x11_own "$pid"
  x11_window "$pid" 80 25

  until_row 12 '(ESC)   Quit' || fail "$term: main menu not shown"
  row_has 5 '║ ► Format Diskettes...... ◄ ║' || fail "$term: highlight not on item 1"
  row_has 22 'quorvane ZOLT (TM) V5.1              Utility Module.' || fail "$term: banner"
  if [ "$term" = xterm ]; then
    # Black on white, as the highlight is drawn.
    sed -n 5p "$work/screen.raw" | grep -q $'\e\[0;30;47mF\e\[0;30;47mo' || fail "$term: highlight colours"
  fi

  x11_keys Down
  until_row 6 '║ ► File Maintenance...... ◄ ║' || fail "$term: Down did not move the highlight"
  row_has 5 '║   Format Diskettes......   ║' || fail "$term: old highlight left"

  # A click on the item runs it; the pointer then moves over the menu with no button down.
  x11_click 10 40
  x11_until test -s "$home/CDIRTREE.002" || fail "$term: the click did not update the tree"
  for col in 42 45 50 30 20; do x11_point 9 "$col"; sleep 0.05; done
  local before
  x11_until eval 'dump_$term; before=$(highlight_row); [ -n "$before" ]' ||
    fail "$term: no highlight after the click"
  x11_keys Down
  local expected=$((before == 10 ? 5 : before + 1))
  x11_until eval 'dump_$term; [ "$(highlight_row)" = "$expected" ]' ||
    fail "$term: after the click and the move, Down did not move the highlight from row $before"

  # A larger window: black beyond the screen, which stays at the top left.
  local top
  top=$(row 12)
  xdotool windowsize --usehints "$window" 100 30
  rows=30
  x11_until eval '[ "$(x11_cell_colour 28 90)" = 000000 ] && [ "$(x11_cell_colour 3 95)" = 000000 ]' ||
    fail "$term: beyond 80 x 25 is $(x11_cell_colour 28 90), not black"
  dump_$term
  [ "$(row 12 | cut -c1-80)" = "$(cut -c1-80 <<<"$top")" ] || fail "$term: the screen moved in the larger window"
  xdotool windowsize --usehints "$window" 80 25
  rows=25
  until_row 12 '(ESC)   Quit' || fail "$term: main menu not back at 80 x 25"

  x11_keys Escape
  until_row 2 'STATUS 0' || fail "$term: Esc did not end the module"
  row_has 1 'BEFORE THE MODULE' || fail "$term: the shell's screen not back"
  x11_until test -f "$work/stty.after" || fail "$term: no settings after the module"
  diff "$work/stty.before" "$work/stty.after" >&2 || fail "$term: stty -a differs after the module"

  x11_keys ctrl+a
  x11_until test -f "$work/key.after" || fail "$term: the key after the module never came"
  if [ "$term" = xterm ]; then
    [ "$(cat "$work/key.after")" = $'\e[27;5;97~' ] ||
      fail "xterm: modifyOtherKeys not back after the module (Ctrl-A sent $(od -An -c "$work/key.after"))"
  fi
  x11_until eval '! kill -0 "$pid" 2>/dev/null' || fail "$term: the terminal did not close"
  echo "$term: PASS"
}

# The key check in an xterm whose user resources ask for modifyOtherKeys 2, where Ctrl, Alt
# and Shift with the main keys would come as CSI 27 ; modifiers ; character ~: each key
# arrives in the PC's form, and Esc twice ends the check.
keys_in_xterm() {
  term=xterm
  rows=25
  echo "--- xterm, keys"
  xterm -u8 -geometry 80x25 -b 0 +sb -xrm '*modifyOtherKeys: 2' \
    -xrm '*VT100.translations: #override <Key>F20: print-immediate()' \
    -xrm "*printFileImmediate: $work/xterm-dump" -xrm '*printModeImmediate: 2' \
    -xrm '*printOptsImmediate: 1' -e "$dosutil" --keys &
  local pid=$!
  x11_own "$pid"
  x11_window "$pid" 80 25
  until_row 23 'Press Esc twice to end.' || fail "xterm: the key check did not start"
  local key code name
  while IFS='|' read -r key code name; do
    x11_keys "$key"
    until_row 5 "Last key:     $code" || fail "xterm: $key did not arrive as $code"
    row_has 6 "Name:         $name" || fail "xterm: $key is not named $name"
  done <<'KEYS'
ctrl+a|ASCII 1|Ctrl-A
alt+x|0, scan 45|Alt-X
ctrl+c|ASCII 3|Ctrl-C
alt+c|0, scan 46|Alt-C
shift+a|ASCII 65|A
alt+1|0, scan 120|Alt-1
KEYS
  x11_keys Escape Escape
  x11_until eval '! kill -0 "$pid" 2>/dev/null' || fail "xterm: Esc twice did not end the key check"
  echo "xterm, keys: PASS"
}

run_in xterm
keys_in_xterm
if command -v urxvt >/dev/null; then
  run_in urxvt
else
  echo "rxvt-unicode is not installed: only xterm was tried"
fi
echo "PASS"
