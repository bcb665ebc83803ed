#!/usr/bin/env bash
# The module in tmux at 80 x 25 on the demo set-up, started the way scripts/run starts it:
# without the launch tag it prints its message and ends; with it the main menu shows, Down
# moves the highlight, an item that returns brings the menu back on "Format Diskettes",
# and Esc ends the module with the terminal given back.
# Usage: bash mainmenu.sh <path-to-dosutil> <bin-dir>
set -u
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/demo.sh"
tmux_start mainmenu
demo_setup "$1" "$2"
demo_pane

# Without the tag, and with the tag followed by more: the message on the first row, the end;
# on standard error, a terminal here, one line on how to start it.
hint="dosutil: it is started with its launch tag: $dosutil -- $tag (see --help)"
tmx send-keys -t check "clear; $quoted; echo \"STATUS \$?\"" Enter
wait_screen '^STATUS 1$' || fail "no end without the tag"
wait_row 1 '^This module can only be used as part of quorvane ZOLT (TM) V5.1' || fail "no message without the tag"
tmx capture-pane -p -J -t check | sed -n 2p | grep -qxF -- "$hint" || fail "no hint on how to start it"
tmx send-keys -t check "clear; $quoted -- $tag MORE; echo \"STATUS \$?\"" Enter
wait_screen '^STATUS 1$' || fail "no end with the tag followed by more"
wait_row 1 '^This module can only be used as part of quorvane ZOLT (TM) V5.1' || fail "no message with more after the tag"
# Standard error not a terminal: the message alone.
tmx send-keys -t check "clear; $quoted 2>$work/stderr; echo \"STATUS \$?\"" Enter
wait_row 2 '^STATUS 1$' || fail "no end without the tag, standard error to a file"
[ -s "$work/stderr" ] && fail "a hint went to a file: $(cat "$work/stderr")"

# With the tag: the main menu.
demo_launch
wait_row 12 '(ESC)   Quit' || fail "main menu not shown"
wait_row 3 '║   DOS/Disk Utility  Menu   ║' || fail "menu title"
wait_row 5 '║ ► Format Diskettes...... ◄ ║' || fail "highlight not on item 1"
wait_row 22 'quorvane ZOLT (TM) V5.1              Utility Module.' || fail "banner"
[ "$(tmx display -p -t check '#{alternate_on}')" = 1 ] || fail "alternate screen not on"
# The highlight in black on white, its pointers in light red.
tmx capture-pane -p -e -t check | sed -n 5p | grep -q $'\e\[30m\e\[47m Format Diskettes' || fail "highlight colours"

tmx send-keys -t check Down
wait_row 6 '║ ► File Maintenance...... ◄ ║' || fail "Down did not move the highlight"
wait_row 5 '║   Format Diskettes......   ║' || fail "old highlight not removed"
tmx send-keys -t check Down Enter
wait_row 3 'Choose Source Drive' || fail "DOS DiskCopy did not ask for the source drive"
tmx send-keys -t check Escape
wait_row 5 '║ ► Format Diskettes...... ◄ ║' || fail "highlight not back on item 1 after DOS DiskCopy"
wait_row 7 '║   DOS DiskCopy..........   ║' || fail "item 3 not plain again"

tmx send-keys -t check Escape
wait_row 1 '^STATUS 0$' || fail "Esc did not end the module"
check_terminal_given_back
tmx send-keys -t check "clear; stty -a | tr ' ' '\n' | grep -cxE 'icanon|echo' | sed 's/^/MODES /'" Enter
wait_screen '^MODES 2$' || fail "terminal settings not restored"
echo "PASS"
