#!/usr/bin/env bash
# A mouse button held at the main menu: the module with its launch tag in tmux at 80 x 25
# over a scratch drive, and beside it, in the same run, Midnight Commander (or `sleep`,
# where mc is not installed); each gets a left-button press (an SGR mouse report typed
# into its pane) on its top-left cell, outside the module's menu box, and no release. For
# 5 s: wake-ups (context switches from /proc) and CPU (utime + stime).
# Usage: bash bench/mainmenu_held_button.sh <path-to-dosutil> [seconds]
set -eu
source "$(dirname "$0")/lib/idle_cpu.sh"
dosutil=$(realpath "$1")
seconds=${2:-5}
socket="dosutil-menu-held-$$"
scratch=$(mktemp -d)
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmx kill-server >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/C/HOME" "$scratch/home"
printf '"C:","HOME","COLOR","0"\r\n' >"$scratch/C/HOME/CONFIG.IFO"
tmx new-session -d -s idle -x 80 -y 25 \
  "cd $scratch/C/HOME && exec $dosutil --drive C=$scratch/C --cwd 'C:\\HOME' -- ZU" \; set -s escape-time 10
idle_wait_for "(ESC)   Quit" 201 || { echo "main menu not shown" >&2; exit 1; }
if command -v mc >/dev/null; then
  anchor="mc $(mc --version | head -1 | awk '{print $NF}'), left button held on its menu bar"
  tmx new-session -d -s anchor -x 80 -y 25 \
    "cd $scratch/C && exec env HOME=$scratch/home TERM=screen-256color mc -u $scratch/C $scratch/C/HOME"
  idle_wait_for "Left" 201 anchor || { echo "mc did not start" >&2; exit 1; }
else
  anchor="sleep (mc is not installed)"
  tmx new-session -d -s anchor -x 80 -y 25 "exec sleep $((seconds + 60))"
fi
sleep 1
press=$'\e[<0;1;1M'
tmx send-keys -t idle -l "$press"
tmx send-keys -t anchor -l "$press"
sleep 0.5
idle_measure "$seconds" "dosutil at its main menu, left button held outside the box" "$(idle_pid idle)" \
  "$anchor" "$(idle_pid anchor)"
