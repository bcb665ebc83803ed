# The X harness of the end-to-end scripts that run the program in real terminal emulators,
# sourced by them (it is not a test itself). x11_start NAME starts a virtual X server of
# its own and a scratch folder ($work); every process started through it is ended by its
# id on exit. Where no X server can be started the script is skipped (status 77, which
# CTest reports as skipped), never passed. Every wait polls for up to 10 s.

x11_pids=()

# Ends the processes started here that are still running (jobs of this shell, so that an
# id that has ended and been reused is never signalled): the terminals first, then the
# X server they draw on.
x11_cleanup() {
  local pid running
  running=" $(jobs -pr | tr '\n' ' ') "
  for ((i = ${#x11_pids[@]} - 1; i >= 0; i--)); do
    pid=${x11_pids[i]}
    [[ $running == *" $pid "* ]] || continue
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}

skip() {
  echo "SKIP: $*"
  exit 77
}

fail() {
  echo "FAIL: $*"
  [ -n "${x11_last_screen:-}" ] && { echo "--- last screen read:"; cat "$x11_last_screen"; }
  exit 1
}

# Remembers a process to end on exit.
x11_own() { x11_pids+=("$1"); }

x11_start() {
  work=$(mktemp -d)
  trap x11_cleanup EXIT
  local tool
  for tool in Xvfb xdotool xwd xwininfo xdpyinfo; do
    command -v "$tool" >/dev/null || skip "$tool is not installed, no X display for the $1 test"
  done
  # -displayfd: the server picks a free display number and writes it when it is ready;
  # -noreset: it does not start afresh (refusing clients meanwhile) when one disconnects.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  x11_own $!
  local deadline=$((SECONDS + 10))
  until grep -q '[0-9]' "$work/display" 2>/dev/null; do
    kill -0 "${x11_pids[0]}" 2>/dev/null || skip "no X display could be started: $(tail -1 "$work/xvfb.log")"
    ((SECONDS < deadline)) || skip "no X display could be started within 10 s"
    sleep 0.05
  done
  export DISPLAY=":$(tr -dc 0-9 <"$work/display")"
  x11_until eval 'xdpyinfo >/dev/null 2>&1' || skip "the X display $DISPLAY takes no clients"
}

# Waits until the command succeeds; the status says whether it did.
x11_until() {
  local deadline=$((SECONDS + 10))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# The window of the process (the terminal), once it is mapped; its cell size from its
# pixel size and its size in cells (no border, no scroll bar).
x11_window() {
  local pid=$1 cols=$2 rows=$3
  x11_until eval 'window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1); [ -n "$window" ]' ||
    fail "the terminal's window never showed on $DISPLAY"
  local width height
  width=$(xwininfo -id "$window" | sed -n 's/^ *Width: //p')
  height=$(xwininfo -id "$window" | sed -n 's/^ *Height: //p')
  cell_w=$((width / cols))
  cell_h=$((height / rows))
  # Keys go to the window under the pointer as well as to the focused one.
  xdotool mousemove --window "$window" $((width / 2)) $((height / 2))
  xdotool windowfocus --sync "$window" 2>/dev/null
}

# Moves the pointer over the cell (1-based row and column).
x11_point() { xdotool mousemove --window "$window" $((($2 - 1) * cell_w + cell_w / 2)) $((($1 - 1) * cell_h + cell_h / 2)); }

# Clicks the left button over the cell.
x11_click() {
  x11_point "$1" "$2"
  xdotool click 1
}

x11_keys() { xdotool key --delay 30 "$@"; }

# The colour (RRGGBB) of the pixel in the middle of the cell, from a screenshot.
x11_cell_colour() {
  local shot="$work/shot.xwd"
  xwd -silent -id "$window" >"$shot" || fail "no screenshot"
  # The header: 32-bit words, most significant byte first.
  local h
  read -r -a h <<<"$(od -An -v -tu4 --endian=big -N100 "$shot" | tr -s ' \n' ' ')"
  local header=${h[0]} order=${h[7]} bpp=${h[11]} line=${h[12]} ncolours=${h[19]}
  local red=${h[14]} green=${h[15]} blue=${h[16]}
  ((bpp == 32)) || fail "screenshot has $bpp bits a pixel"
  local x=$((($2 - 1) * cell_w + cell_w / 2)) y=$((($1 - 1) * cell_h + cell_h / 2))
  local offset=$((header + ncolours * 12 + y * line + x * 4))
  local b
  read -r -a b <<<"$(od -An -v -tu1 -j "$offset" -N4 "$shot")"
  local value
  if ((order == 0)); then
    value=$((b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24))
  else
    value=$((b[3] | b[2] << 8 | b[1] << 16 | b[0] << 24))
  fi
  printf '%02x%02x%02x\n' $(((value & red) * 255 / red)) $(((value & green) * 255 / green)) \
    $(((value & blue) * 255 / blue))
}
