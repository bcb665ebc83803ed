#!/usr/bin/env bash
# The directory tree in tmux at 80 x 25 on the demo set-up: File Maintenance -> C: shows the
# demo tree; a directory created from the browser shows in the tree and exists on disk;
# Update Directory Tree from the main menu rewrites CDIRTREE.001 and CDIRTREE.002 byte for
# byte; Esc out of the browser, the drive menu and the main menu ends the module.
# Usage: bash tree.sh <path-to-dosutil> <bin-dir>
set -u
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/demo.sh"
tmux_start tree
demo_setup "$1" "$2"
[ -f "$home/CDIRTREE.002" ] || fail "demo set-up has no CDIRTREE.002"
demo_pane
demo_launch
wait_row 12 '(ESC)   Quit' || fail "main menu not shown"

# File Maintenance -> C: -> the demo tree from the stored files.
tmx send-keys -t check Down Enter
wait_row 16 'Choose Drive for' || fail "no drive box"
tmx send-keys -t check Down Down Enter
wait_row 23 'Your Choice: C:\\' || fail "no tree browser"
wait_row 5 '^ ROOT─┐' || fail "no root line"
wait_row 6 '^      ├─DOCS' || fail "no DOCS"
wait_row 7 '^      │    └─LETTERS' || fail "no LETTERS under DOCS"
wait_row 12 '^      ├─ZOLT' || fail "no ZOLT"
tmx send-keys -t check Down
wait_row 23 'Your Choice: C:\\DOCS ' || fail "Down did not move to DOCS"

# (C)reate under C:\DOCS.
tmx send-keys -t check c
wait_row 16 'Directory of: C:\\DOCS\\▓' || fail "no create dialog"
tmx send-keys -t check m e m o s Enter
wait_row 19 'New Directory: C:\\DOCS\\MEMOS' || fail "new directory not shown"
tmx send-keys -t check y
wait_row 8 '^      │    └─MEMOS' || fail "MEMOS not in the reloaded tree"
wait_row 5 $'^ ROOT─┐' || fail "browser not back at the root"
[ -d "$demo/C/DOCS/MEMOS" ] || fail "MEMOS not made on disk"
grep -qx $'C:\\\\DOCS\\\\MEMOS\r' "$home/CDIRTREE.001" || fail "CDIRTREE.001 lacks MEMOS"

# Back out to the main menu; then Update Directory Tree rewrites both files.
tmx send-keys -t check Escape
wait_row 16 'Choose Drive for' || fail "Esc in the browser did not lead to the drive menu"
tmx send-keys -t check Escape
wait_row 12 '(ESC)   Quit' || fail "Esc in the drive menu did not lead to the main menu"
mkdir -p "$demo/C/GAMES/.saves" "$demo/C/A long name"
printf 'stale\r\n' >"$home/CDIRTREE.002"
# (The highlight is on item 1 before: Up is seen to reach the last item before Enter, so
# that the highlight back on item 1 is the menu after the update.)
tmx send-keys -t check Up
wait_row 10 '║ ► Update Directory Tree. ◄ ║' || fail "Up from item 1 did not reach Update Directory Tree"
tmx send-keys -t check Enter
wait_row 5 '║ ► Format Diskettes...... ◄ ║' || fail "main menu not back after the update"
expected_list=$'C:\\ALONGN~1\r\nC:\\DOCS\r\nC:\\DOCS\\LETTERS\r\nC:\\DOCS\\MEMOS\r\nC:\\DOCS\\REPORTS\r\nC:\\DOS\r\nC:\\GAMES\r\nC:\\GAMES\\SAVES~1\r\nC:\\UTIL\r\nC:\\ZOLT\r\n'
[ "$(cat "$home/CDIRTREE.001"; echo .)" = "$expected_list." ] || fail "CDIRTREE.001: $(od -c "$home/CDIRTREE.001" | head)"
expected_drawn=$'ROOT\xC4\xBF\r\n     \xC3\xC4ALONGN~1\r\n     \xC3\xC4DOCS\r\n     \xB3    \xC0\xC4LETTERS\r\n     \xB3    \xC0\xC4MEMOS\r\n     \xB3    \xC0\xC4REPORTS\r\n     \xC3\xC4DOS\r\n     \xC3\xC4GAMES\r\n     \xB3     \xC0\xC4SAVES~1\r\n     \xC3\xC4UTIL\r\n     \xC3\xC4ZOLT\r\n'
[ "$(LC_ALL=C cat "$home/CDIRTREE.002"; echo .)" = "$expected_drawn." ] || fail "CDIRTREE.002: $(od -c "$home/CDIRTREE.002" | head -20)"

tmx send-keys -t check Escape
wait_row 1 '^STATUS 0$' || fail "Esc did not end the module"
check_terminal_given_back
echo "PASS"
