#!/usr/bin/env bash
# Signals in a real terminal (tmux at 80 x 25). Each signal whose default ends a process,
# sent while the program holds the terminal, ends it with the terminal given back: the
# tty's settings as found (stty -a), the normal screen, no mouse reporting, the cursor
# shown, autowrap on, the keypad in its normal mode. SIGPIPE and SIGXFSZ do not end it. And
# told to end while a child program runs (one that puts the tty in raw mode and the
# alternate screen and waits), the program ends the child too and gives the terminal back;
# a child that leaves the tty raw does not change what the terminal goes back to. The file
# that shares a drive's media with the programs the module runs is gone once TERM, HUP or
# INT has ended it.
# Usage: bash signals.sh <path-to-dosutil> <bin-dir>
set -u
dosutil=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux is missing"; exit 1; }
source "$(dirname "$0")/lib/tmux.sh"
tmux_start signals
mkdir -p "$work/c" "$work/tmp"

tmux_session "cd $(printf %q "$work") && TMPDIR=$(printf %q "$work/tmp") PS1='$ ' bash --norc"
tmx set -g status off
stty_before=""

# The tty settings as the shell has them, one per line.
settings() { tr ' ' '\n' <"$1" | grep -E '^-?(echo|icanon|isig|icrnl|opost|iexten|ixon)$' | sort; }

check_modes() {
  check_terminal_given_back
  display_until '#{wrap_flag}' 1 || fail "$1: autowrap left off"
  display_until '#{keypad_cursor_flag}#{keypad_flag}' 00 || fail "$1: keypad mode left on"
}

# Starts the program (its pid in $work/pid) with the rest of the arguments, then records
# the tty settings once it has ended.
start() {
  rm -f "$work/pid" "$work/stty" "$work/ended"
  # (A script of its own: an interactive shell would drop the rest of its line after a
  # program ended by SIGINT.)
  {
    echo "bash -c 'echo \$\$ >pid; exec \"\$@\"' run $(printf '%q ' "$dosutil" --drive "C=$work/c" "$@")"
    echo 'echo $? >ended; stty -a >stty'
  } >"$work/run.sh"
  tmx send-keys -t check "clear; bash run.sh" Enter
  wait_file "$work/pid" "the program did not start"
}

wait_ended() {
  local deadline=$((SECONDS + 10))
  until [ -s "$work/stty" ]; do
    [ $SECONDS -lt $deadline ] || fail "$1: the program did not end"
    sleep 0.05
  done
}

# The settings the shell had before any run.
tmx send-keys -t check "stty -a >stty.tmp && mv stty.tmp stty.found" Enter
wait_file "$work/stty.found" "stty did not run"
found=$(settings "$work/stty.found")
echo "$found" | grep -qx echo || fail "the shell's tty has no echo to begin with"

for sig in USR1 USR2 ALRM XFSZ XCPU SYS TRAP PIPE VTALRM PROF; do
  start --keys
  wait_for "Key and mouse check"
  [ "$(tmx display -p -t check '#{alternate_on}')" = 1 ] || fail "$sig: the terminal was not taken"
  pid=$(cat "$work/pid")
  kill -s "$sig" "$pid"
  if [ "$sig" = PIPE ] || [ "$sig" = XFSZ ]; then
    # A key sent after the signal and shown: the program has had the signal (it is taken
    # at the latest when the read of the key returns) and lives on.
    tmx send-keys -t check a
    pane_until grep -qF "ASCII 97" || fail "SIG$sig: the program took no key after it (it ended?)"
    kill -0 "$pid" 2>/dev/null || fail "SIG$sig ended the program"
    [ "$(tmx display -p -t check '#{alternate_on}')" = 1 ] || fail "$sig: the screen was left"
    kill -s TERM "$pid"
  fi
  wait_ended "$sig"
  [ "$(settings "$work/stty")" = "$found" ] || {
    echo "found:"; echo "$found"; echo "after SIG$sig:"; settings "$work/stty"; fail "SIG$sig left the tty settings changed"
  }
  check_modes "SIG$sig"
done

# A drive of two media: the module shares them through a file of its own in $TMPDIR, and an
# ending signal removes it.
for sig in TERM HUP INT; do
  start --keys --drive "B=$work/one.img|$work/two.img"
  wait_for "Key and mouse check"
  pid=$(cat "$work/pid")
  made=$(find "$work/tmp" -maxdepth 1 -name "dosutil-media-$pid-??????" -type f | wc -l)
  [ "$made" = 1 ] || fail "$sig: the media file was not made ($made)"
  kill -s "$sig" "$pid"
  wait_ended "media file, $sig"
  left=$(find "$work/tmp" -maxdepth 1 -name "dosutil-media-*")
  [ -z "$left" ] || fail "SIG$sig left the media file: $left"
done

# A child that takes the terminal its own way and waits: TERM, HUP, and INT sent to the
# program end it and the child, and the terminal is given back.
cat >"$work/child.sh" <<'CHILD'
echo $$ >"$1"
stty raw -echo
printf '\033[?1049h\033[?25l\033[?7l\033[?1h\033=CHILD-READY'
exec sleep 600
CHILD
for sig in TERM HUP INT; do
  rm -f "$work/child.pid"
  start --program "WAITER=bash $work/child.sh $work/child.pid" --interpreter-check WAITER
  wait_file "$work/child.pid" "$sig: the child did not start"
  wait_for "CHILD-READY"
  child=$(cat "$work/child.pid")
  kill -s "$sig" "$(cat "$work/pid")"
  wait_ended "child, $sig"
  deadline=$((SECONDS + 5))
  while kill -0 "$child" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "$sig: the child was left running"
    sleep 0.05
  done
  [ "$(settings "$work/stty")" = "$found" ] || {
    echo "found:"; echo "$found"; echo "after SIG$sig:"; settings "$work/stty"; fail "SIG$sig with a child left the tty settings changed"
  }
  check_modes "SIG$sig with a child"
done

# Ctrl-C typed while the child runs is the child's: the program stays and takes the
# terminal back after it.
rm -f "$work/child.pid"
cat >"$work/typed.sh" <<'CHILD'
echo $$ >"$1"
trap 'echo INTERRUPTED; exit 7' INT
echo CHILD-WAITS
while :; do sleep 0.1; done
CHILD
start --program "TYPED=bash $work/typed.sh $work/child.pid" --interpreter-check TYPED
wait_for "CHILD-WAITS"
tmx send-keys -t check C-c
wait_for "Exit status: 7"
kill -0 "$(cat "$work/pid")" 2>/dev/null || fail "Ctrl-C for the child ended the program"
tmx send-keys -t check Enter
wait_ended "typed Ctrl-C"
[ "$(settings "$work/stty")" = "$found" ] || fail "Ctrl-C for the child left the tty settings changed"
check_modes "Ctrl-C for the child"
# A child that leaves the tty raw and without echo: the terminal still goes back to the
# settings found before it ran.
cat >"$work/raw.sh" <<'CHILD'
stty raw -echo
CHILD
start --program "RAW=bash $work/raw.sh" --interpreter-check RAW
wait_for "Exit status: 0"
tmx send-keys -t check Enter
wait_ended "a child leaving the tty raw"
[ "$(settings "$work/stty")" = "$found" ] || {
  echo "found:"; echo "$found"; echo "after:"; settings "$work/stty"; fail "a child's raw mode was kept"
}
check_modes "a child leaving the tty raw"
echo "PASS"
