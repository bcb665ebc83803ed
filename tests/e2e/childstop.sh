#!/usr/bin/env bash
# Ctrl-Z while a host program runs on its own terminal, in tmux from a shell with job
# control: the program and the module stop together and the shell has the terminal; after
# fg both go on, the program to its end and the job to its next line.
# Usage: bash childstop.sh <path-to-dosutil> <bin-dir>
set -u
dosutil=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux is missing"; exit 1; }
source "$(dirname "$0")/lib/tmux.sh"
tmux_start childstop
mkdir -p "$work/c"

# The program notes its process number, waits, then writes its last line.
printf '#!/bin/sh\necho $$ >"%s/child"\nsleep 2\necho PROGRAM-ENDED\n' "$work" >"$work/c/SLOW.COM"
chmod 755 "$work/c/SLOW.COM"
printf '@ECHO OFF\r\nSLOW\r\nECHO JOB-WENT-ON\r\n' >"$work/c/T.BAT"

tmux_session "cd $(printf %q "$work") && PS1='$ ' bash --norc -i"
tmx set -g status off
tmx send-keys -t check "$(printf '%q ' "$dosutil" --drive "C=$work/c" --cwd 'C:\' --interpreter-check T)" Enter
wait_file "$work/child" "the program did not start"
child=$(cat "$work/child")

tmx send-keys -t check C-z
# The program stops (state T), and the shell reports the module stopped.
stopped() { [ "$(ps -o stat= -p "$child" | cut -c1)" = T ]; }
deadline=$((SECONDS + 10))
until stopped; do
  [ $SECONDS -lt $deadline ] || fail "Ctrl-Z did not stop the program (state $(ps -o stat= -p "$child"))"
  sleep 0.05
done
wait_for "Stopped"
sleep 2.5
stopped || fail "the program went on while the module was stopped"

tmx send-keys -t check "fg" Enter
wait_for "JOB-WENT-ON"
wait_for "Exit status: 0"
tmx capture-pane -p -t check | grep -qF PROGRAM-ENDED || fail "the program's last line is not on the screen"
tmx send-keys -t check Enter
echo "PASS"
