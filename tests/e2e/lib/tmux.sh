# The tmux harness of the end-to-end scripts, sourced by them (it is not a test itself).
# tmux_start NAME sets up a private tmux server and a scratch folder ($work), removed on
# exit; tmux_session COMMAND opens the one 80 x 25 pane, "check", that the helpers read.
# Every wait polls the pane for up to 10 s.

# Sets up the server's socket (one per run) and the scratch folder, and the clean-up.
tmux_start() {
  socket="dosutil-$1-$$-$RANDOM"
  work=$(mktemp -d)
  trap tmux_cleanup EXIT
}

tmx() { tmux -L "$socket" -f /dev/null "$@"; }

tmux_cleanup() {
  tmx kill-server >/dev/null 2>&1
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}

# Opens the pane at 80 x 25 running the command; keys sent as Esc arrive as Esc at once.
tmux_session() {
  tmx new-session -d -s check -x 80 -y 25 "$1" \; set -s escape-time 10 || fail "tmux did not start"
}

fail() {
  echo "FAIL: $*"
  echo "--- screen:"; tmx capture-pane -p -t check 2>/dev/null
  exit 1
}

# Runs the test (a command reading the pane's text on its input) until it succeeds.
pane_until() {
  local deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    tmx capture-pane -p -t check 2>/dev/null | "$@" && return 0
    sleep 0.05
  done
  return 1
}

lacks_text() { ! grep -qF -- "$1"; }
row_matches() { sed -n "${1}p" | grep -q -- "$2"; }

# Waits until the pane shows the text (a fixed string); fails if it never does.
wait_for() { pane_until grep -qF -- "$1" || fail "the screen never showed '$1'"; }

# Waits until the pane no longer shows the text (a fixed string); fails if it stays.
wait_gone() { pane_until lacks_text "$1" || fail "the screen still shows '$1'"; }

# Waits until the pane's row (1-25) matches the pattern; the status says whether it did.
wait_row() { pane_until row_matches "$1" "$2"; }

# Waits until some row of the pane matches the pattern; the status says whether it did.
wait_screen() { pane_until grep -q -- "$1"; }

# Waits until the file is there and not empty; fails with the message if it never is.
wait_file() {
  local deadline=$((SECONDS + 10))
  until [ -s "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "$2"
    sleep 0.05
  done
}

# The terminal as the program must leave it: the normal screen, no mouse reporting of any
# kind, the cursor shown.
check_terminal_given_back() {
  [ "$(tmx display -p -t check '#{alternate_on}')" = 0 ] || fail "alternate screen left on"
  [ "$(tmx display -p -t check '#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}')" = 0000 ] ||
    fail "mouse reporting left on"
  [ "$(tmx display -p -t check '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
}
