#!/usr/bin/env bash
# A program started from the file list that ends with a status other than 0, in tmux at
# 80 x 25 on the demo set-up: what the program itself printed is still on the terminal
# while "Press any key to return to the file list" shows on the last row, and after a key
# the file list is painted again.
# Usage: bash returnpause.sh <path-to-dosutil> <bin-dir>
set -u
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/demo.sh"
tmux_start returnpause
demo_setup "$1" "$2"

# HELLO.COM on the directory drive C: a host script that prints a line and fails.
printf '#!/bin/sh\necho "OWN-OUTPUT-OF-HELLO"\nexit 3\n' >"$demo/C/UTIL/HELLO.COM"
chmod 755 "$demo/C/UTIL/HELLO.COM"

demo_pane
demo_launch
keys() { demo_keys "$@"; }

# C:\UTIL's file list: HELLO.COM is the second file.
demo_util_list
wait_row 9 '^2    HELLO    COM' || fail "HELLO.COM not listed second"
keys Down Space
wait_row 9 '^2  \* HELLO' || fail "HELLO.COM not marked"
keys S
wait_for "Enter any Command Line Parameters"
keys Enter

# The program's own line and the prompt, together, and nothing else comes over them.
wait_row 25 '^Press any key to return to the file list' || fail "no prompt on the last row"
wait_for "OWN-OUTPUT-OF-HELLO"
sleep 0.5
screen=$(tmx capture-pane -p -t check)
grep -qF "OWN-OUTPUT-OF-HELLO" <<<"$screen" || fail "the program's output was painted over while the prompt showed"
grep -qF "Path: C:\\UTIL" <<<"$screen" && fail "the file list came back before a key"

keys x
wait_row 1 'Path: C:\\UTIL' || fail "the file list did not come back after a key"
wait_gone "Press any key to return to the file list"
wait_gone "OWN-OUTPUT-OF-HELLO"
echo "PASS"
