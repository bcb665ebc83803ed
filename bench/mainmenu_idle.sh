#!/usr/bin/env bash
# The idle main menu: the module with its launch tag in tmux at 80 x 25 over a scratch drive,
# nothing typed; CPU as utime + stime from /proc over 10 s, and the peak resident memory
# (VmHWM) at the main menu.
# Usage: bash bench/mainmenu_idle.sh <path-to-dosutil> [seconds]
set -eu
dosutil=$(realpath "$1")
seconds=${2:-10}
socket="dosutil-menu-idle-$$"
scratch=$(mktemp -d)
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmx kill-server >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/C/HOME"
printf '"C:","HOME","COLOR","0"\r\n' >"$scratch/C/HOME/CONFIG.IFO"
tmx new-session -d -s idle -x 80 -y 25 \
  "cd $scratch/C/HOME && exec $dosutil --drive C=$scratch/C --cwd 'C:\\HOME' -- ZU" \; set -s escape-time 10
for _ in $(seq 200); do
  tmx capture-pane -p -t idle | grep -q "(ESC)   Quit" && break
  sleep 0.05
done
tmx capture-pane -p -t idle | grep -q "(ESC)   Quit" || { echo "main menu not shown" >&2; exit 1; }
pid=$(tmx display -p -t idle '#{pane_pid}')
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
used=$((after - before))
awk -v t="$used" -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle main menu %d s: %d CPU ticks (%.0f per s), %.2f %% of one core\n", s, t, hz, 100 * t / hz / s }'
grep -E 'VmHWM|VmRSS' "/proc/$pid/status" | tr -s ' \t' ' ' | sed 's/^/main menu: /'
