#!/usr/bin/env bash
# The key and mouse check in a real terminal (tmux at 80 x 25): keys and a click arrive in
# the PC's form, Esc twice ends it, and the terminal is left as it was found.
# Usage: bash keycheck.sh <path-to-dosutil> <bin-dir>
set -u
dosutil=$1
command -v tmux >/dev/null || { echo "tmux is missing"; exit 1; }

source "$(dirname "$0")/lib/tmux.sh"
tmux_start keycheck

# The program runs between two readings of the terminal's settings; the pane then stays
# open (writing nothing) so that its state can be read.
cat >"$work/run.sh" <<SCRIPT
stty -g >"$work/before"
"$dosutil" --keys
echo \$? >"$work/status"
stty -g >"$work/after.tmp" && mv "$work/after.tmp" "$work/after"
exec sleep 600
SCRIPT

tmux_session "bash $work/run.sh"

wait_for "Key and mouse check"
wait_for "Press Esc twice to end."
[ "$(tmx display -p -t check '#{alternate_on}')" = 1 ] || fail "not on the alternate screen"

tmx send-keys -t check a
wait_for "ASCII 97"
tmx send-keys -t check Up
wait_for "0, scan 72"
wait_for "Up"
tmx send-keys -t check M-c
wait_for "0, scan 46"
wait_for "Alt-C"
tmx send-keys -t check F1
wait_for "0, scan 59"
wait_for "F1"

# A left press at row 10, column 30 as the terminal reports it (SGR), then the release.
[ "$(tmx display -p -t check '#{mouse_sgr_flag}')" = 1 ] || fail "SGR mouse reporting is not on"
tmx send-keys -t check -l $'\e[<0;30;10M'
wait_for "x 232, y 72"
wait_for "1  (left)"
tmx send-keys -t check -l $'\e[<0;30;10m'
wait_for "0  (none)"

tmx send-keys -t check Escape
wait_for "ASCII 27"
tmx send-keys -t check Escape

wait_file "$work/after" "the program did not end on Esc Esc"

[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
cmp -s "$work/before" "$work/after" || fail "terminal settings changed: $(cat "$work/before") -> $(cat "$work/after")"
check_terminal_given_back
tmx capture-pane -p -t check | grep -qF "Key and mouse check" && fail "the program's screen was left behind"
echo "PASS"
