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
# A drawing in the control sequences programs use (scrolling, wrapping, tabs, erasures,
# inserts and deletes, a scroll region, colours, box characters, the saved cursor), then a
# pause: tmux is the reference terminal for what it shows. (Not the alternate screen: the
# module's screen is on it already, so leaving it shows the shell's screen for a moment.)
{
  printf '\033[H\033[2J'
  for i in $(seq 1 30); do printf 'line %s of the rows that scroll\r\n' "$i"; done
  printf '\033[3;5HCUP-3-5\033[4;1H%s\r\na\tb\tc\r\n' "$(printf 'w%.0s' $(seq 1 100))"
  printf 'xxxxxxxxxx\rYY\033[K\033[8;1Habcdefghij\033[8;3H\033[2P\033[8;1H\033[3@'
  printf '\033[10;1HROW10\033[11;1HROW11\033[12;1HROW12\033[11;1H\033[L\033[13;1H\033[M'
  printf '\033[15;18r\033[15;1Hr15\r\nr16\r\nr17\r\nr18\r\nr19\033[r'
  printf '\033[19;1H\033[1;31mred\033[0m \342\224\214\342\224\200\342\224\220 \0337\033[20;40Hsaved\0338restored'
  printf '\033[21;1HEND-MARK'
} >"$work/drawing"
# DRAW.COM holds the drawing on the screen (ten seconds at the most) until the test makes
# the file "drawn".
printf '#!/bin/sh\ncat "%s"\nn=0\nwhile [ ! -e "%s/drawn" ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done\n' \
  "$work/drawing" "$work" >"$work/c/DRAW.COM"
chmod 755 "$work/c/DRAW.COM"
printf '@ECHO OFF\r\nDRAW\r\n' >"$work/c/D.BAT"

cat >"$work/run.sh" <<SCRIPT
"$dosutil" --drive "C=$work/c" --cwd 'C:\\' --interpreter-check 'T'
echo \$? >"$work/status1"
"$dosutil" --drive "C=$work/c" --cwd 'C:\\' --interpreter-check 'F'
echo \$? >"$work/status2"
"$dosutil" --drive "C=$work/c" --cwd 'C:\\' --interpreter-check 'D'
echo \$? >"$work/status3"
exec sleep 600
SCRIPT
tmux_session "bash $work/run.sh"

# Rows 5 on of the pane (or of the screen read on the input), without trailing blanks, up
# to the first empty row; job_rows_are TEXT: whether they are the text. (The module paints
# a screen in more than one write: a wait for the text lasts until all of it is there.)
rows_of_job() { sed -n '5,$p' | sed 's/ *$//' | sed '/^$/q' | sed '/^$/d'; }
job_rows() { tmx capture-pane -p -t check | rows_of_job; }
job_rows_are() { [ "$(rows_of_job)" = "$1" ]; }

wait_for "Exit status: 0"
expected="before
HOST-LINE-ONE
red and more
YYxxxx  T
after
D.BAT
DRAW.COM
F.BAT
FULL.COM
HELLO.COM
T.BAT"
pane_until job_rows_are "$expected" || { echo "expected:"; echo "$expected"; echo "got:"; job_rows; fail "the program's lines did not stay"; }
# Painted again from the module's picture: the red word is red still.
red=$(tmx capture-pane -p -e -t check | sed -n 7p)
grep -qE $'\e\\[31m(\e\\[[0-9;]*m)*red' <<<"$red" || fail "the red word lost its colour: $(cat -v <<<"$red")"
tmx send-keys -t check Enter
wait_file "$work/status1" "the first check did not end on a key"

wait_for "Running: F"
wait_for "Exit status: 0"
pane_until job_rows_are "$(printf 'one\ntwo')" || { job_rows; fail "the alternate screen's text stayed or the job moved"; }
tmx capture-pane -p -t check | grep -qF FULLSCREEN && fail "the alternate screen's text is still shown"
tmx send-keys -t check Enter
wait_file "$work/status2" "the second check did not end on a key"

# The drawing as tmux shows it while the program pauses, and as the module paints it again
# afterwards from its own picture: the same, but for the check's own rows (1, 22, 24).
wait_for "END-MARK"
shown=$(tmx capture-pane -p -t check | sed 's/ *$//')
touch "$work/drawn"
wait_for "Exit status: 0"
# The rows compared, each the same in the screen read on the input as in the one shown.
painted_as_shown() {
  local screen row
  screen=$(sed 's/ *$//')
  for row in $(seq 2 21) 23 25; do
    [ "$(sed -n "${row}p" <<<"$shown")" = "$(sed -n "${row}p" <<<"$screen")" ] || return 1
  done
}
pane_until painted_as_shown
painted=$(tmx capture-pane -p -t check | sed 's/ *$//')
for row in $(seq 2 21) 23 25; do
  [ "$(sed -n "${row}p" <<<"$shown")" = "$(sed -n "${row}p" <<<"$painted")" ] || {
    echo "shown:"; echo "$shown"; echo "painted:"; echo "$painted"; fail "row $row was painted otherwise than tmux showed it"
  }
done
grep -qF "r19" <<<"$painted" && grep -qF "restored" <<<"$painted" || fail "the drawing is not on the screen"
tmx send-keys -t check Enter
wait_file "$work/status3" "the third check did not end on a key"
echo "PASS"
