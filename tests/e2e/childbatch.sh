#!/usr/bin/env bash
# Start of a batch file from the file list, in tmux at 80 x 25 on the demo set-up: the
# line the host program HELLO.COM writes in the middle of the job stays on the screen under
# the job's later ECHO and VER, also when the module asks "Press any key to return to the
# file list" on its own screen; after a key the file list comes back.
# Usage: bash childbatch.sh <path-to-dosutil> <bin-dir>
set -u
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/demo.sh"
tmux_start childbatch
demo_setup "$1" "$2"

printf '@ECHO OFF\r\nECHO before\r\nHELLO\r\nECHO after\r\nVER\r\n' >"$demo/C/UTIL/RUN.BAT"

demo_pane
demo_launch
keys() { demo_keys "$@"; }

demo_util_list
wait_screen '^[0-9]* *RUN *BAT' || fail "RUN.BAT not listed"
number=$(tmx capture-pane -p -t check | sed -n 's/^\([0-9]*\) *RUN *BAT.*/\1/p')
for ((i = 1; i < number; i++)); do keys Down; done
keys Space
wait_screen "^$number  \\* RUN" || fail "RUN.BAT not marked"
keys S
wait_for "Enter any Command Line Parameters"
keys Enter

wait_row 25 '^Press any key to return to the file list' || fail "no prompt on the last row"
sleep 0.3
lines=$(tmx capture-pane -p -t check | sed 's/ *$//' | grep -v '^$')
expected="before
Hello from the demo drive.
after
DOS Version 5.00
Press any key to return to the file list"
[ "$(tail -n 5 <<<"$lines")" = "$expected" ] || {
  echo "expected the last lines:"; echo "$expected"; fail "the program's line did not stay under the job's"
}
keys x
wait_row 1 'Path: C:\\UTIL' || fail "the file list did not come back after a key"
wait_gone "Hello from the demo drive."
echo "PASS"
