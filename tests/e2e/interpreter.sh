#!/usr/bin/env bash
# The command interpreter in a real terminal (tmux at 80 x 25), through the interpreter
# check (dosutil --interpreter-check LINE): the viewer, a host program, gets a DOS path as
# the host path of the file and shows it with the terminal handed over; after it the
# program's screen is painted again. A second run with a recording program shows that a
# host file name with blanks and ";" arrives as one argument, in the host folder of the
# current DOS directory.
# Usage: bash interpreter.sh <path-to-dosutil> <bin-dir>
set -u
dosutil=$1
bindir=$(cd "$2" && pwd)
command -v tmux >/dev/null || { echo "tmux is missing"; exit 1; }
command -v less >/dev/null || { echo "less is missing"; exit 1; }
[ -x "$bindir/argv_recorder" ] || { echo "argv_recorder is missing in $bindir"; exit 1; }

source "$(dirname "$0")/lib/tmux.sh"
tmux_start interp

mkdir -p "$work/c/docs"
printf 'MARKER-CONTENT-42\nsecond line\n' >"$work/c/docs/long notes; x.txt"

cat >"$work/run.sh" <<SCRIPT
export PAGER=less LESS= ARGV_RECORDER_FILE="$work/record"
"$dosutil" --drive "C=$work/c" --cwd 'C:\\DOCS' \\
  --interpreter-check 'POVILARN C:\\DOCS\\LONGNO~1.TXT'
echo \$? >"$work/status1"
"$dosutil" --drive "C=$work/c" --cwd 'C:\\DOCS' --program "LISTER=$bindir/argv_recorder" \\
  --interpreter-check 'LISTER LONGNO~1.TXT \$(touch PWNED);x A:/4'
echo \$? >"$work/status2"
exec sleep 600
SCRIPT

tmux_session "bash $work/run.sh"

# The viewer shows the file: it got the host path of C:\DOCS\LONGNO~1.TXT.
wait_for "MARKER-CONTENT-42"
wait_for "second line"
tmx send-keys -t check q
# The screen comes back, painted again, with the viewer's exit status.
wait_for "dosutil interpreter check"
wait_for 'Running: POVILARN C:\DOCS\LONGNO~1.TXT'
wait_for "Exit status: 0"
wait_gone "MARKER-CONTENT-42"
tmx send-keys -t check Enter
wait_file "$work/status1" "the check did not end on a key"
[ "$(cat "$work/status1")" = 0 ] || fail "exit status $(cat "$work/status1")"

wait_for 'Running: LISTER LONGNO~1.TXT'
wait_for "Exit status: 0"
tmx send-keys -t check Enter
wait_file "$work/status2" "the second check did not end on a key"

expected="cwd $work/c/docs
arg $bindir/argv_recorder
arg $work/c/docs/long notes; x.txt
arg \$(touch
arg PWNED);x
arg A:
arg /4"
[ "$(cat "$work/record")" = "$expected" ] || {
  echo "expected:"; echo "$expected"; echo "got:"; cat "$work/record"; fail "the program got other arguments"
}
[ ! -e "$work/c/docs/PWNED" ] && [ ! -e PWNED ] || fail "something ran a shell"
echo "PASS"
