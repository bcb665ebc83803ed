# The tmux harness of the end-to-end scripts, sourced by them (it is not a test itself).
# tmux_start NAME sets up a private tmux server and a scratch folder ($work), removed on
# exit; tmux_session COMMAND opens the one 80 x 25 pane, "check", that the helpers read;
# tmux_stop ends the server (and waits until it is gone, so that a next tmux_session starts
# a server of its own rather than reaching the one still exiting). Every wait polls for up
# to 10 s.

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

# Ends the server and waits until its process is gone: a client started while it exits
# reaches its socket and is turned away ("server exited unexpectedly").
tmux_stop() {
  local server
  server=$(tmx display -p '#{pid}' 2>/dev/null)
  tmx kill-server >/dev/null 2>&1
  [ -z "$server" ] || wait_process_gone "$server" "the tmux server (process $server) still runs 10 s after kill-server"
}

# Waits until the process has ended (gone, or a zombie); fails with the message if it has
# not within 10 s.
wait_process_gone() {
  local deadline=$((SECONDS + 10)) state
  while state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]; do
    ((SECONDS < deadline)) || fail "$2"
    sleep 0.05
  done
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

# Waits until the pane's state in the format (tmux display -p) is the value; the status says
# whether it became so. (tmux reads what a program wrote a moment after: the state shows a
# program's last bytes only once tmux has read them, which may be after the program ended.)
display_until() {
  local deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    [ "$(tmx display -p -t check "$1" 2>/dev/null)" = "$2" ] && return 0
    sleep 0.05
  done
  return 1
}

# The terminal as the program must leave it: the normal screen, no mouse reporting of any
# kind, the cursor shown.
check_terminal_given_back() {
  display_until '#{alternate_on}' 0 || fail "alternate screen left on"
  display_until '#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}' 0000 ||
    fail "mouse reporting left on"
  display_until '#{cursor_flag}' 1 || fail "cursor left hidden"
}
