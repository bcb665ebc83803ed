#!/usr/bin/env bash
# An idle screen: `dosutil --keys` in tmux at 80 x 25 for 10 s, nothing typed; wake-ups
# (context switches) and CPU (utime + stime) from /proc before and after.
# Usage: bash bench/terminal_idle.sh <path-to-dosutil> [seconds]
set -eu
source "$(dirname "$0")/lib/idle_cpu.sh"
dosutil=$1
seconds=${2:-10}
socket="dosutil-idle-$$"
tmx() { tmux -L "$socket" "$@"; }
trap 'tmx kill-server >/dev/null 2>&1 || true' EXIT
tmx -f /dev/null new-session -d -s idle -x 80 -y 25 "$dosutil --keys" \; set -s escape-time 10
# It is measured even if its screen has not shown by then.
idle_wait_for "Press Esc twice" 100 || true
sleep 1
idle_measure "$seconds" "dosutil --keys, idle" "$(idle_pid)"
