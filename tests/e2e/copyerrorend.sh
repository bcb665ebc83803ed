#!/usr/bin/env bash
# A copy run told to end while its error screen waits for a key, in tmux at 80 x 25 on the
# demo set-up. CLOCK.EXE is copied to A:, where a directory of that name stands: the copy is
# written whole under a temporary name, the rename onto the name fails, and the error
# screen waits with the temporary still there. SIGTERM, SIGHUP, the terminal closed (its
# pane killed, with hang-ups ignored too), and a headless script used up there each end the
# program at once: within 10 s, by that signal, the terminal given back as found (stty -a,
# the normal screen, no mouse reporting, the cursor shown), no temporary on A: and A: as it was (mdir, fsck.fat -n), no media file left in $TMPDIR.
# Usage: bash copyerrorend.sh <path-to-dosutil> <bin-dir>
set -u
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/demo.sh"
tmux_start copyerrorend
demo_setup "$1" "$2"
export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
command -v mmd >/dev/null || fail "mtools is missing"
mmd -i "$demo/A.img" ::CLOCK.EXE || fail "mmd could not make A:\\CLOCK.EXE"
listing() { mdir -a -i "$demo/A.img" :: 2>&1; }
before=$(listing)
grep -q 'CLOCK    EXE <DIR>' <<<"$before" || fail "A: shows no directory CLOCK.EXE: $before"

# The tty settings that matter, one per line.
settings() { tr ' ' '\n' <"$1" | grep -E '^-?(echo|icanon|isig|icrnl|opost|iexten|ixon)$' | sort; }

# The program started from a script of its own, which records its process number, then its
# status and the tty settings once it has ended.
q=$(printf %q "$work")
echo "echo \$\$ >$q/pid; exec $quoted -- $tag" >"$work/launch.sh"
echo "bash $q/launch.sh; echo \$? >$q/ended; stty -a >$q/stty" >"$work/run.sh"

# Up to the error screen of the copy of CLOCK.EXE onto A:'s root.
start_copy() {
  rm -f "$work/pid" "$work/ended" "$work/stty" "$work/stty.found"
  demo_pane
  tmx send-keys -t check "stty -a >$q/stty.found; clear; bash $q/run.sh" Enter
  wait_file "$work/pid" "$1: the program did not start"
  demo_util_list
  demo_keys Space c
  wait_for "Choose Target Drive"
  demo_keys Enter
  wait_for "ROOT"
  demo_keys Enter
  wait_for "(C)opy all marked files."
  wait_row 5 'To: A:\\' || fail "$1: the target is not A:\\"
  demo_keys c
  wait_for "Error.  Press <ENTER> to Continue."
  listing | grep -q '^~DU' || fail "$1: no temporary on A: while the error screen waits: $(listing)"
  pid=$(cat "$work/pid")
}

# Waits (10 s at most) until the process is gone.
wait_gone_process() { wait_process_gone "$pid" "$1: the program still runs 10 s after it was told to end"; }

check_target() {
  local now
  now=$(listing)
  [ "$now" = "$before" ] || fail "$1: A: is not as it was; before:
$before
after:
$now"
  fsck.fat -n "$demo/A.img" >/dev/null || fail "$1: fsck.fat finds faults in A:"
  left=$(find "$TMPDIR" -maxdepth 1 -name 'dosutil-media-*')
  [ -z "$left" ] || fail "$1: the media file was left: $left"
}

# The same copy on the headless back end, its script used up at the error screen: no key
# can come any more, so the program ends as a used-up script ends it (124), once the copy
# is gone.
cat >"$work/copy.script" <<'SCRIPT'
wait (ESC)   Quit
key Down Enter
wait Choose Drive for
key Down Down Enter
wait Your Choice:
key Down Down Down Down Down Down Enter
wait Path: C:\UTIL
key Space c
wait Choose Target Drive
key Enter
wait ROOT
key Enter
wait (C)opy all marked files.
key c
wait Error.  Press <ENTER> to Continue.
snap error
SCRIPT
(cd "$home" && DOSUTIL_HEADLESS="$work/copy.script" DOSUTIL_SNAPSHOTS="$work/snaps" timeout 60 "$dosutil" "${options[@]}" -- "$tag" </dev/null >"$work/headless.out" 2>&1)
status=$?
[ -f "$work/snaps/error.txt" ] || fail "script used up: the error screen was never reached (status $status): $(cat "$work/headless.out")"
[ "$status" = 124 ] || fail "script used up: the program ended with status $status"
check_target "script used up"

for sig in TERM HUP; do
  start_copy "SIG$sig"
  found=$(settings "$work/stty.found")
  echo "$found" | grep -qx echo || fail "the shell's tty has no echo to begin with"
  kill -s "$sig" "$pid"
  wait_gone_process "SIG$sig"
  wait_file "$work/stty" "SIG$sig: the script did not go on after the program"
  status=$(cat "$work/ended")
  [ "$status" = $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig: the program ended with status $status"
  [ "$(settings "$work/stty")" = "$found" ] || {
    echo "found:"; echo "$found"; echo "after SIG$sig:"; settings "$work/stty"; fail "SIG$sig left the tty settings changed"
  }
  check_terminal_given_back
  check_target "SIG$sig"
  tmux_stop
done

# The terminal closed under the program: its pane is killed. Also with hang-ups ignored
# (as under nohup): the program cannot go on without its terminal, and ends as a hang-up
# ends it, status 129, once the copy is gone.
start_copy "closed terminal"
tmux_stop
wait_gone_process "closed terminal"
check_target "closed terminal"

echo "trap '' HUP; bash $q/launch.sh; echo \$? >$q/ended" >"$work/run.sh"
start_copy "closed terminal, hang-ups ignored"
tmux_stop
wait_gone_process "closed terminal, hang-ups ignored"
wait_file "$work/ended" "closed terminal, hang-ups ignored: no status was recorded"
status=$(cat "$work/ended")
[ "$status" = 129 ] || fail "closed terminal, hang-ups ignored: the program ended with status $status"
check_target "closed terminal, hang-ups ignored"
echo "PASS"
