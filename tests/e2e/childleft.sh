#!/usr/bin/env bash
# A host program that ends leaving a program of its own running on its terminal, one that
# does not end at the hang-up and goes on writing: the job goes on to its end (what they
# wrote scrolls its lines away), and the one it left ends once its writes fail.
# Usage: bash childleft.sh <path-to-dosutil> <bin-dir>
set -u
dosutil=$1
command -v tmux >/dev/null || { echo "tmux is missing"; exit 1; }
source "$(dirname "$0")/lib/tmux.sh"
tmux_start childleft
mkdir -p "$work/c"

# The writer it leaves notes its process number and writes until a write fails; the program
# ends once the number is noted (ten seconds at the most).
printf '#!/bin/sh\n(trap "" HUP; echo $(exec sh -c '"'"'echo $PPID'"'"') >"%s/left.tmp" && mv "%s/left.tmp" "%s/left"; while echo LEFT-WRITING; do :; done) &\nn=0\nwhile [ ! -e "%s/left" ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done\necho PROGRAM-LINE\n' \
  "$work" "$work" "$work" "$work" >"$work/c/LEAVE.COM"
chmod 755 "$work/c/LEAVE.COM"
printf '@ECHO OFF\r\nLEAVE\r\nECHO JOB-WENT-ON\r\n' >"$work/c/T.BAT"

cat >"$work/run.sh" <<SCRIPT
"$dosutil" --drive "C=$work/c" --cwd 'C:\\\\' --interpreter-check T
exec sleep 600
SCRIPT
tmux_session "bash $work/run.sh"
wait_for "Exit status: 0"
wait_file "$work/left" "the program left running never noted its process number"
left=$(cat "$work/left")
deadline=$((SECONDS + 10))
while kill -0 "$left" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || { kill "$left"; fail "the program left running went on after the job"; }
  sleep 0.05
done
tmx send-keys -t check Enter
echo "PASS"
