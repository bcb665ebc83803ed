#!/usr/bin/env bash
# The idle tree browser beside the idle main menu, in one run: the module with its launch
# tag in tmux at 80 x 25 over a scratch drive C: with a few directories and its tree files;
# first the main menu, then File Maintenance -> C: -> the browser, nothing typed for the
# given seconds each. Prints the CPU (utime + stime from /proc) and the wake-ups (the
# voluntary context switches from /proc/PID/status) of each.
# Usage: bash bench/browser_idle.sh <path-to-dosutil> [seconds]
set -eu
source "$(dirname "$0")/lib/idle_cpu.sh"
dosutil=$(realpath "$1")
seconds=${2:-10}
socket="dosutil-browser-idle-$$"
scratch=$(mktemp -d)
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmx kill-server >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/C/HOME" "$scratch"/C/{DOS/UTIL,GAMES,WORD}
printf '"C:","HOME","COLOR","0"\r\n' >"$scratch/C/HOME/CONFIG.IFO"
tmx new-session -d -s idle -x 80 -y 25 \
  "cd $scratch/C/HOME && exec $dosutil --drive C=$scratch/C --cwd 'C:\\HOME' -- ZU" \; set -s escape-time 10
idle_wait_for "(ESC)   Quit" 201 || { echo "main menu not shown" >&2; exit 1; }
pid=$(idle_pid)
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status"; }

measure() {
  local label=$1 before after
  before=$(wakeups)
  idle_cpu "$label" "$pid" "$seconds"
  after=$(wakeups)
  echo "$label $seconds s: $((after - before)) wake-ups"
}

measure "idle main menu"
# Update Directory Tree writes the tree files, then File Maintenance on C:.
tmx send-keys -t idle Up Enter
sleep 0.5
tmx send-keys -t idle Down Enter
sleep 0.3
tmx send-keys -t idle Down Down Enter
idle_wait_for "Your Choice: C:" 100 || { echo "tree browser not shown" >&2; exit 1; }
sleep 0.5
measure "idle tree browser"
