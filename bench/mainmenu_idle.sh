#!/usr/bin/env bash
# The idle main menu: the module with its launch tag in tmux at 80 x 25 over a scratch drive,
# nothing typed; CPU as utime + stime from /proc over 10 s, and the peak resident memory
# (VmHWM) at the main menu.
# Usage: bash bench/mainmenu_idle.sh <path-to-dosutil> [seconds]
set -eu
source "$(dirname "$0")/lib/idle_cpu.sh"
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
idle_wait_for "(ESC)   Quit" 201 || { echo "main menu not shown" >&2; exit 1; }
pid=$(idle_pid)
idle_cpu "idle main menu" "$pid" "$seconds"
grep -E 'VmHWM|VmRSS' "/proc/$pid/status" | tr -s ' \t' ' ' | sed 's/^/main menu: /'
