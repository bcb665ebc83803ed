#!/usr/bin/env bash
# CPU used by an idle screen: `dosutil --keys` in tmux at 80 x 25 for 10 s, nothing typed;
# utime + stime from /proc before and after.
# Usage: bash bench/terminal_idle.sh <path-to-dosutil> [seconds]
set -eu
dosutil=$1
seconds=${2:-10}
socket="dosutil-idle-$$"
tmx() { tmux -L "$socket" "$@"; }
trap 'tmx kill-server >/dev/null 2>&1 || true' EXIT
tmx -f /dev/null new-session -d -s idle -x 80 -y 25 "$dosutil --keys" \; set -s escape-time 10
for _ in $(seq 100); do
  tmx capture-pane -p -t idle | grep -q "Press Esc twice" && break
  sleep 0.05
done
pid=$(tmx display -p -t idle '#{pane_pid}')
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
used=$((after - before))
awk -v t="$used" -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle %d s: %d CPU ticks (%.0f per s), %.2f %% of one core\n", s, t, hz, 100 * t / hz / s }'
