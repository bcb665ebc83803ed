#!/usr/bin/env bash
# Keys typed while a host program runs that it never reads stay for what reads the
# keyboard next, in tmux at 80 x 25: a program that reads nothing holds until told; "q" and
# Enter typed meanwhile reach the job's PAUSE (q; a program after it notes that it ran) and
# the check's last "press any key" (Enter), so the check ends with no key sent after the
# program's end. Keys the program reads are its own: a second program reads one line, and
# the job's PAUSE then waits for a key.
# Usage: bash childtypeahead.sh <path-to-dosutil> <bin-dir>
set -u
dosutil=$1
command -v tmux >/dev/null || { echo "tmux is missing"; exit 1; }
source "$(dirname "$0")/lib/tmux.sh"
tmux_start childtypeahead
mkdir -p "$work/c"

# HOLD waits (for ten seconds at the most) until the test makes the file "go".
printf '#!/bin/sh\necho HOLDING\nn=0\nwhile [ ! -e "%s/go" ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done\necho HELD\n' \
  "$work" >"$work/c/HOLD.COM"
printf '#!/bin/sh\necho READING\nread line\necho "READ:$line"\n' >"$work/c/READ.COM"
printf '#!/bin/sh\necho ran >"%s/passed"\n' "$work" >"$work/c/NOTE.COM"
chmod 755 "$work/c/HOLD.COM" "$work/c/READ.COM" "$work/c/NOTE.COM"
printf '@ECHO OFF\r\nHOLD\r\nPAUSE\r\nNOTE\r\n' >"$work/c/T.BAT"
printf '@ECHO OFF\r\nREAD\r\nPAUSE\r\nECHO SECOND-PAUSE-PASSED\r\n' >"$work/c/R.BAT"

cat >"$work/run.sh" <<SCRIPT
"$dosutil" --drive "C=$work/c" --cwd 'C:\\\\' --interpreter-check T
echo \$? >"$work/status1"
"$dosutil" --drive "C=$work/c" --cwd 'C:\\\\' --interpreter-check R
echo \$? >"$work/status2"
exec sleep 600
SCRIPT
tmux_session "bash $work/run.sh"

wait_for "HOLDING"
tmx send-keys -t check q Enter
# The program's terminal echoes the line: it has reached it before the program ends.
wait_row 6 '^q *$' || fail "the typed line was not echoed"
touch "$work/go"
wait_file "$work/status1" "the check did not end on the Enter typed during the program"
[ "$(cat "$work/status1")" = 0 ] || fail "exit status $(cat "$work/status1")"
[ -s "$work/passed" ] || fail "the job's PAUSE did not take the q typed during the program"

wait_for "READING"
tmx send-keys -t check "abc" Enter
wait_for "READ:abc"
wait_for "Press any key to continue"
tmx capture-pane -p -t check | grep -qF SECOND-PAUSE-PASSED && fail "PAUSE took a key the program had read"
tmx send-keys -t check x
wait_for "SECOND-PAUSE-PASSED"
tmx send-keys -t check Enter
wait_file "$work/status2" "the second check did not end on a key"
echo "PASS"
