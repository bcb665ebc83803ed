# The demo set-up of the end-to-end scripts that run the module on it, sourced by them (it
# is not a test itself).
# demo_setup DOSUTIL BIN-DIR, once the harness has made $work: sets dosutil (its absolute
# path), root (of the source tree), tag (this build's launch tag, as scripts/run reads it),
# options (the demo's drive options, the demo made in $work/data), demo (its folder), home
# (C:\ZOLT in it) and quoted (the module's command line with those options).
# demo_pane [ASSIGNMENTS]: the tmux pane opened in $home on a shell (with the environment
# assignments before it), without a status line.
# demo_launch: the module started in the pane, its exit status shown as "STATUS n" after it.
# demo_keys and demo_util_list: below.

demo_setup() {
  dosutil=$(realpath "$1")
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
  tag=$(sed -n 's/^DOSUTIL_LAUNCH_TAG:[A-Z]*=//p' "$2/../CMakeCache.txt" 2>/dev/null)
  tag=${tag:-ZU}
  mapfile -t options < <(XDG_DATA_HOME="$work/data" bash "$root/scripts/demo.sh")
  demo="$work/data/dosutil/demo"
  home="$demo/C/ZOLT"
  [ -f "$home/CONFIG.IFO" ] || fail "demo set-up has no CONFIG.IFO"
  quoted=$(printf '%q ' "$dosutil" "${options[@]}")
}

demo_pane() {
  tmux_session "cd $(printf %q "$home") && ${1:+$1 }bash"
  tmx set -g status off
}

demo_launch() { tmx send-keys -t check "clear; $quoted -- $tag; echo \"STATUS \$?\"" Enter; }

# demo_keys KEY...: the keys sent to the pane.
demo_keys() { tmx send-keys -t check "$@"; }

# demo_util_list: from the main menu, File Maintenance, drive C:, the tree, and UTIL (its
# sixth entry) chosen, up to C:\UTIL's file list.
demo_util_list() {
  wait_row 12 '(ESC)   Quit' || fail "main menu not shown"
  demo_keys Down Enter
  wait_for "Choose Drive for"
  demo_keys Down Down Enter
  wait_for "Your Choice:"
  demo_keys Down Down Down Down Down Down Enter
  wait_row 1 'Path: C:\\UTIL' || fail "the file list of C:\\UTIL did not show"
}
