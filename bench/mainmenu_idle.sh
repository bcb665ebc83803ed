#!/usr/bin/env bash
# The idle main menu beside an anchor: the module with its launch tag in tmux at 80 x 25
# over a scratch drive, and in the same tmux, at the same time, Midnight Commander at an
# idle panel (or `sleep`, where mc is not installed); nothing typed. For 10 s: wake-ups
# (context switches from /proc) and CPU (utime + stime); then the module's peak resident
# memory (VmHWM) at the main menu.
# Usage: bash bench/mainmenu_idle.sh <path-to-dosutil> [seconds]
set -eu
source "$(dirname "$0")/lib/idle_cpu.sh"
dosutil=$(realpath "$1")
seconds=${2:-10}
socket="dosutil-menu-idle-$$"
scratch=$(mktemp -d)
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmx kill-server >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/C/HOME" "$scratch/home"
printf '"C:","HOME","COLOR","0"\r\n' >"$scratch/C/HOME/CONFIG.IFO"
tmx new-session -d -s idle -x 80 -y 25 \
  "cd $scratch/C/HOME && exec $dosutil --drive C=$scratch/C --cwd 'C:\\HOME' -- ZU" \; set -s escape-time 10
idle_wait_for "(ESC)   Quit" 201 || { echo "main menu not shown" >&2; exit 1; }

if command -v mc >/dev/null; then
  # Its own home, so that no setting of the user's counts; no subshell, as a panel alone.
  anchor="mc $(mc --version | head -1 | awk '{print $NF}') at an idle panel"
  tmx new-session -d -s anchor -x 80 -y 25 \
    "cd $scratch/C && exec env HOME=$scratch/home TERM=screen-256color mc -u $scratch/C $scratch/C/HOME"
  idle_wait_for "Left" 201 anchor || { echo "mc did not start" >&2; exit 1; }
else
  anchor="sleep (mc is not installed)"
  tmx new-session -d -s anchor -x 80 -y 25 "exec sleep $((seconds + 60))"
fi
sleep 1  # both settled
idle_measure "$seconds" "dosutil at its idle main menu" "$(idle_pid idle)" "$anchor" "$(idle_pid anchor)"
grep -E 'VmHWM|VmRSS' "/proc/$(idle_pid idle)/status" | tr -s ' \t' ' ' | sed 's/^/main menu: /'
