#!/usr/bin/env bash
# What a host program writes in a batch job stays on the screen, in tmux at 80 x 25: the
# job's next lines (ECHO, DIR) go on below it, and when the screen is painted again (the
# interpreter check's last lines) the program's text is still there, in its colours, where
# the terminal showed it. A program that draws on the alternate screen and leaves it gives
# the screen back as it was, and the job goes on where it stood.
# Usage: bash childoutput.sh <path-to-dosutil> <bin-dir>
set -u
dosutil=$1
command -v tmux >/dev/null || { echo "tmux is missing"; exit 1; }

source "$(dirname "$0")/lib/tmux.sh"
tmux_start childoutput

mkdir -p "$work/c"
# A line, a red word, a line written over after a carriage return, a tab.
printf '#!/bin/sh\necho HOST-LINE-ONE\nprintf "\\033[31mred\\033[0m and more\\n"\nprintf "xxxxxx\\rYY\\tT\\n"\n' \
  >"$work/c/HELLO.COM"
printf '#!/bin/sh\nprintf "\\033[?1049h\\033[H\\033[2JFULLSCREEN\\033[?1049l"\n' >"$work/c/FULL.COM"
chmod 755 "$work/c/HELLO.COM" "$work/c/FULL.COM"
printf '@ECHO OFF\r\nECHO before\r\nHELLO\r\nECHO after\r\nDIR /B\r\n' >"$work/c/T.BAT"
printf '@ECHO OFF\r\nECHO one\r\nFULL\r\nECHO two\r\n' >"$work/c/F.BAT"

cat >"$work/run.sh" <<SCRIPT
"$dosutil" --drive "C=$work/c" --cwd 'C:\\' --interpreter-check 'T'
echo \$? >"$work/status1"
"$dosutil" --drive "C=$work/c" --cwd 'C:\\' --interpreter-check 'F'
echo \$? >"$work/status2"
exec sleep 600
SCRIPT
tmux_session "bash $work/run.sh"

# Rows 5 on of the pane, without trailing blanks, up to the first empty row.
job_rows() { tmx capture-pane -p -t check | sed -n '5,$p' | sed 's/ *$//' | sed '/^$/q' | sed '/^$/d'; }

wait_for "Exit status: 0"
expected="before
HOST-LINE-ONE
red and more
YYxxxx  T
after
F.BAT
FULL.COM
HELLO.COM
T.BAT"
[ "$(job_rows)" = "$expected" ] || { echo "expected:"; echo "$expected"; echo "got:"; job_rows; fail "the program's lines did not stay"; }
# Painted again from the module's picture: the red word is red still.
red=$(tmx capture-pane -p -e -t check | sed -n 7p)
grep -qE $'\e\\[31m(\e\\[[0-9;]*m)*red' <<<"$red" || fail "the red word lost its colour: $(cat -v <<<"$red")"
tmx send-keys -t check Enter
wait_file "$work/status1" "the first check did not end on a key"

wait_for "Running: F"
wait_for "Exit status: 0"
[ "$(job_rows)" = "$(printf 'one\ntwo')" ] || { job_rows; fail "the alternate screen's text stayed or the job moved"; }
tmx capture-pane -p -t check | grep -qF FULLSCREEN && fail "the alternate screen's text is still shown"
tmx send-keys -t check Enter
wait_file "$work/status2" "the second check did not end on a key"
echo "PASS"
