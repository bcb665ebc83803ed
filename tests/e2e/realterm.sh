#!/usr/bin/env bash
# The module in real terminal emulators, not tmux, each at 80 x 25 on a virtual X server of
# its own, keys and clicks sent by xdotool.
#
# In xterm (and rxvt-unicode), read through the terminal's own screen dump: the main menu
# and its highlight, that Down moves it, that a click on "Update Directory Tree" runs it
# (its files appear) and that moving the mouse afterwards leaves the menu taking keys, that
# a larger window is black beyond the 80 x 25 screen, that Esc ends the module with the
# terminal's settings as they were, and (xterm) that the user's modifyOtherKeys is back
# after the module and that keys it would change arrive in the PC's form.
#
# In every emulator Debian has that is installed here (xterm, rxvt-unicode, kitty,
# alacritty, st, sakura, lxterminal, mlterm, konsole, and tmux and GNU screen inside
# xterm), several at once, read from screenshots: the backdrop's bright blue against the
# emulator's own rendering of SGR 94 (not 34, not bold), the area beyond 80 x 25 in a
# larger window against its own black, one Esc ending the module, the window's title and
# (where the terminal reports it) the cursor's style as they were before, and the bytes it
# sends for Insert, Delete, Home and End arriving as those keys. One that is not installed
# or does not start under the virtual display is named and skipped.
# Usage: bash realterm.sh <path-to-dosutil> <bin-dir>
set -u
source "$(dirname "$0")/lib/x11.sh"
source "$(dirname "$0")/lib/demo.sh"
command -v xterm >/dev/null || skip "xterm is not installed"
x11_start realterm
export LC_ALL=C.UTF-8
demo_setup "$1" "$2"

# What runs in the terminal: the module between two readings of the terminal's settings,
# then one read of what the next key sends.
cat >"$work/inside.sh" <<SCRIPT
cd $(printf %q "$home") || exit 1
stty -a >"$work/stty.before"
echo "BEFORE THE MODULE"
$quoted -- $tag
echo "STATUS \$?"
stty -a >"$work/stty.after"
stty raw -echo min 1 time 5
dd bs=64 count=1 of="$work/key.tmp" 2>/dev/null && mv "$work/key.tmp" "$work/key.after"
stty sane
SCRIPT

x11_last_screen="$work/screen.txt"

# The terminal's screen dump as plain text in screen.txt (one line a row) and, where the
# terminal gives them, with its colours in screen.raw.
# The key is pressed again each second that no dump comes (a window still being mapped).
dump_with() {
  local key=$1 done_test=$2 deadline=$((SECONDS + 10)) tries
  while ((SECONDS < deadline)); do
    xdotool key "$key"
    for ((tries = 0; tries < 20; tries++)); do
      eval "$done_test" && return 0
      sleep 0.05
    done
  done
  fail "$term wrote no screen dump"
}
dump_xterm() {
  rm -f "$work"/xterm-dump*
  local dump
  dump_with F20 'dump=$(ls "$work"/xterm-dump* 2>/dev/null | head -1); [ -n "$dump" ] && [ "$(tr -cd "\n" <"$dump" | wc -c)" -ge "$rows" ]'
  tr -d '\r' <"$dump" >"$work/screen.raw"
  sed -e 's/\x1b#5//g' -e 's/\x1b\[[0-9;]*m//g' "$work/screen.raw" >"$work/screen.txt"
}
dump_urxvt() {
  rm -f "$work/urxvt-dump"
  dump_with Print 'test -f "$work/urxvt-dump"'
  cp "$work/urxvt-dump" "$work/screen.txt"
  : >"$work/screen.raw"
}

row() { sed -n "${1}p" "$work/screen.txt"; }
row_is() { [ "$(row "$1")" = "$2" ]; }
row_has() { row "$1" | grep -qF -- "$2"; }
# Dumps the screen until the row shows the text; the status says whether it did.
until_row() {
  want_row=$1 want_text=$2
  x11_until eval 'dump_$term; row_has "$want_row" "$want_text"'
}
# Dumps the screen until each row shows its text (ROW TEXT pairs), all in one dump: the
# terminal may show a screen drawn only in part; the status says whether they did.
until_rows() {
  want_rows=("$@")
  x11_until eval 'dump_$term; rows_have "${want_rows[@]}"'
}
rows_have() {
  while (($# > 1)); do
    row_has "$1" "$2" || return 1
    shift 2
  done
}
# The row (1-25) with the menu's highlight pointers.
highlight_row() { grep -n '► .* ◄' "$work/screen.txt" | head -1 | cut -d: -f1; }

run_in() {
  term=$1
  rows=25
  echo "--- $term"
  rm -f "$work"/stty.* "$work/key.after" "$home"/CDIRTREE.*
  case $term in
    xterm)
      # The user's resources ask for modifyOtherKeys 2; F20 dumps the screen with colours.
      xterm -u8 -geometry 80x25 -b 0 +sb -xrm '*modifyOtherKeys: 2' \
        -xrm '*VT100.translations: #override <Key>F20: print-immediate()' \
        -xrm "*printFileImmediate: $work/xterm-dump" -xrm '*printModeImmediate: 2' \
        -xrm '*printOptsImmediate: 1' -e bash "$work/inside.sh" &
      ;;
    urxvt)
      urxvt -geometry 80x25 -b 0 +sb -print-pipe "cat >$work/urxvt-dump.tmp && mv $work/urxvt-dump.tmp $work/urxvt-dump" \
        -e bash "$work/inside.sh" &
      ;;
  esac
  local pid=$!
  x11_own "$pid"
  x11_window "$pid" 80 25

  # The whole menu drawn, or the wait's end: then the first row that is not as it should be
  # says what is missing.
  until_rows 12 '(ESC)   Quit' 5 '║ ► Format Diskettes...... ◄ ║' 22 'quorvane ZOLT (TM) V5.1              Utility Module.'
  row_has 12 '(ESC)   Quit' || fail "$term: main menu not shown"
  row_has 5 '║ ► Format Diskettes...... ◄ ║' || fail "$term: highlight not on item 1"
  row_has 22 'quorvane ZOLT (TM) V5.1              Utility Module.' || fail "$term: banner"
  if [ "$term" = xterm ]; then
    # Black on white, as the highlight is drawn.
    sed -n 5p "$work/screen.raw" | grep -q $'\e\[0;30;47mF\e\[0;30;47mo' || fail "$term: highlight colours"
  fi

  x11_keys Down
  until_rows 6 '║ ► File Maintenance...... ◄ ║' 5 '║   Format Diskettes......   ║'
  row_has 6 '║ ► File Maintenance...... ◄ ║' || fail "$term: Down did not move the highlight"
  row_has 5 '║   Format Diskettes......   ║' || fail "$term: old highlight left"

  # A click on the item runs it; the pointer then moves over the menu with no button down.
  x11_click 10 40
  x11_until test -s "$home/CDIRTREE.002" || fail "$term: the click did not update the tree"
  for col in 42 45 50 30 20; do x11_point 9 "$col"; sleep 0.05; done
  local before
  x11_until eval 'dump_$term; before=$(highlight_row); [ -n "$before" ]' ||
    fail "$term: no highlight after the click"
  x11_keys Down
  local expected=$((before == 10 ? 5 : before + 1))
  x11_until eval 'dump_$term; [ "$(highlight_row)" = "$expected" ]' ||
    fail "$term: after the click and the move, Down did not move the highlight from row $before"

  # A larger window: black beyond the screen, which stays at the top left.
  local top
  top=$(row 12)
  xdotool windowsize --usehints "$window" 100 30
  rows=30
  x11_until eval '[ "$(x11_cell_colour 28 90)" = 000000 ] && [ "$(x11_cell_colour 3 95)" = 000000 ]' ||
    fail "$term: beyond 80 x 25 is $(x11_cell_colour 28 90), not black"
  x11_until eval 'dump_$term; [ "$(row 12 | cut -c1-80)" = "$(cut -c1-80 <<<"$top")" ]' ||
    fail "$term: the screen moved in the larger window"
  xdotool windowsize --usehints "$window" 80 25
  rows=25
  until_row 12 '(ESC)   Quit' || fail "$term: main menu not back at 80 x 25"

  x11_keys Escape
  until_row 2 'STATUS 0' || fail "$term: Esc did not end the module"
  row_has 1 'BEFORE THE MODULE' || fail "$term: the shell's screen not back"
  x11_until test -f "$work/stty.after" || fail "$term: no settings after the module"
  diff "$work/stty.before" "$work/stty.after" >&2 || fail "$term: stty -a differs after the module"

  x11_keys ctrl+a
  x11_until test -f "$work/key.after" || fail "$term: the key after the module never came"
  if [ "$term" = xterm ]; then
    [ "$(cat "$work/key.after")" = $'\e[27;5;97~' ] ||
      fail "xterm: modifyOtherKeys not back after the module (Ctrl-A sent $(od -An -c "$work/key.after"))"
  fi
  x11_until eval '! kill -0 "$pid" 2>/dev/null' || fail "$term: the terminal did not close"
  echo "$term: PASS"
}

# The key check in an xterm whose user resources ask for modifyOtherKeys 2, where Ctrl, Alt
# and Shift with the main keys would come as CSI 27 ; modifiers ; character ~: each key
# arrives in the PC's form, and Esc twice ends the check.
keys_in_xterm() {
  term=xterm
  rows=25
  echo "--- xterm, keys"
  xterm -u8 -geometry 80x25 -b 0 +sb -xrm '*modifyOtherKeys: 2' \
    -xrm '*VT100.translations: #override <Key>F20: print-immediate()' \
    -xrm "*printFileImmediate: $work/xterm-dump" -xrm '*printModeImmediate: 2' \
    -xrm '*printOptsImmediate: 1' -e "$dosutil" --keys &
  local pid=$!
  x11_own "$pid"
  x11_window "$pid" 80 25
  until_row 23 'Press Esc twice to end.' || fail "xterm: the key check did not start"
  local key code name
  while IFS='|' read -r key code name; do
    x11_keys "$key"
    until_rows 5 "Last key:     $code" 6 "Name:         $name"
    row_has 5 "Last key:     $code" || fail "xterm: $key did not arrive as $code"
    row_has 6 "Name:         $name" || fail "xterm: $key is not named $name"
  done <<'KEYS'
ctrl+a|ASCII 1|Ctrl-A
alt+x|0, scan 45|Alt-X
ctrl+c|ASCII 3|Ctrl-C
alt+c|0, scan 46|Alt-C
shift+a|ASCII 65|A
alt+1|0, scan 120|Alt-1
KEYS
  x11_keys Escape Escape
  x11_until eval '! kill -0 "$pid" 2>/dev/null' || fail "xterm: Esc twice did not end the key check"
  echo "xterm, keys: PASS"
}

# --- The screenshot checks, one emulator each on an X server of its own.

# How each emulator is started at 80 x 25 running a script (its own options for the size;
# tmux and GNU screen inside xterm), in place of the shell that calls it.
launch() {
  local name=$1 script=$2
  case $name in
    xterm) exec xterm -u8 -geometry 80x25 -b 0 +sb -e bash "$script" ;;
    urxvt) exec urxvt -geometry 80x25 -b 0 +sb -e bash "$script" ;;
    kitty) exec kitty -o initial_window_width=80c -o initial_window_height=25c -o remember_window_size=no \
             -o window_padding_width=0 bash "$script" ;;
    alacritty) exec alacritty -o window.dimensions.columns=80 -o window.dimensions.lines=25 -e bash "$script" ;;
    st) exec st -g 80x25 -e bash "$script" ;;
    sakura) exec sakura -c 80 -r 25 -e "bash $script" ;;
    lxterminal) exec lxterminal --geometry=80x25 -e "bash $script" ;;
    mlterm) exec mlterm -g 80x25 -e bash "$script" ;;
    konsole) exec konsole --hide-menubar --hide-tabbar -p TerminalColumns=80 -p TerminalRows=25 -e bash "$script" ;;
    tmux) exec xterm -u8 -geometry 80x25 -b 0 +sb -e tmux -L "realterm-$$" -f /dev/null new-session "bash $script" \; \
            set -s escape-time 10 \; set -g status off ;;
    screen) exec xterm -u8 -geometry 80x25 -b 0 +sb -e screen -q bash "$script" ;;
  esac
}
# The program each needs.
program_of() {
  case $1 in
    tmux) echo tmux ;;
    screen) echo screen ;;
    *) echo "$1" ;;
  esac
}

# A screenshot of the window; pixel X Y answers the pixel's value from the last one.
shot() { xwd -silent -id "$window" >"$1" || fail "no screenshot"; }
# A screenshot once the window has stopped changing (GPU terminals draw a moment late):
# two in a row the same.
settled_shot() {
  local file=$1 previous
  shot "$file"
  x11_until eval 'previous=$(cksum <"$file"); sleep 0.1; shot "$file"; [ "$(cksum <"$file")" = "$previous" ]' ||
    fail "$name: the window never settled"
}
# The header of a screenshot: where its pixels begin and how long a line is, in bytes (the
# header holds the window's name, so each screenshot has its own).
shot_layout() {
  local h
  read -r -a h <<<"$(od -An -v -tu4 --endian=big -N100 "$1" | tr -s ' \n' ' ')"
  ((h[11] == 32)) || fail "screenshot has ${h[11]} bits a pixel"
  data_offset=$((h[0] + h[19] * 12))
  line_bytes=${h[12]}
}
# The pixels of the cell (row, column, 1-based) in a screenshot, as one word of numbers.
cell_pixels() {
  local file=$1 row=$2 col=$3 y
  shot_layout "$file"
  local x0=$((grid_x + (col - 1) * cell_w)) y0=$((grid_y + (row - 1) * cell_h))
  for ((y = y0; y < y0 + cell_h; y++)); do
    od -An -v -tx4 -j $((data_offset + y * line_bytes + x0 * 4)) -N $((cell_w * 4)) "$file"
  done | tr -s ' \n' '  '
}
# The middle pixel of the cell.
cell_middle() {
  local file=$1 row=$2 col=$3
  shot_layout "$file"
  od -An -v -tx4 -j $((data_offset + (grid_y + (row - 1) * cell_h + cell_h / 2) * line_bytes + \
    (grid_x + (col - 1) * cell_w + cell_w / 2) * 4)) -N 4 "$file" | tr -d ' '
}

# Where the grid of cells lies in the window: the bounding box of what changed between a
# screen with cells (1, 1) and (3, 5) painted and the samples, all within those cells, in
# the top left quarter of the window (a scroll bar on the right may change too, and
# konsole shows its size in the middle for a while).
calibrate() {
  local marked=$1 samples=$2 box offset
  shot_layout "$marked"
  offset=$data_offset
  shot_layout "$samples"
  box=$(paste <(od -An -v -tu4 -w4 -j "$offset" "$marked") <(od -An -v -tu4 -w4 -j "$data_offset" "$samples") |
    awk -v per=$((line_bytes / 4)) -v quarter=$((line_bytes / 16)) -v height=$((($(stat -c %s "$samples") - data_offset) / line_bytes)) \
      '$1 != $2 { i = NR - 1; x = i % per; y = int(i / per)
      if (x >= quarter || y >= height / 4) next
      if (n++ == 0 || x < x0) x0 = x; if (n == 1 || y < y0) y0 = y; if (x > x1) x1 = x; if (y > y1) y1 = y }
      END { if (n) print x0, y0, x1, y1 }')
  [ -n "$box" ] || return 1
  read -r grid_x grid_y x1 y1 <<<"$box"
  cell_w=$(((x1 - grid_x + 1) / 5))
  cell_h=$(((y1 - grid_y + 1) / 3))
  ((cell_w > 2 && cell_h > 4))
}

# The samples are all there (the terminal may draw a change in more than one go): the
# grid found from them, and each sample cell unlike what it was with the marks.
samples_shown() {
  settled_shot "$work/samples.xwd"
  calibrate "$work/marks.xwd" "$work/samples.xwd" || return 1
  bright=$(cell_pixels "$work/samples.xwd" 2 1)
  dark=$(cell_pixels "$work/samples.xwd" 3 1)
  black=$(cell_middle "$work/samples.xwd" 2 3)
  [ "$bright" != "$(cell_pixels "$work/marks.xwd" 2 1)" ] && [ "$dark" != "$(cell_pixels "$work/marks.xwd" 3 1)" ] &&
    [ "$bright" != "$dark" ]
}

# Waits until the file is there (bounded).
await() { x11_until test -e "$work/$1" || fail "$name: $2"; }

check_emulator() {
  name=$1
  x11_pids=()
  x11_last_screen=
  x11_start "realterm-$name"
  # (LP_NUM_THREADS: the software renderer of kitty and alacritty on one thread each, as
  # several emulators run at once.)
  export LC_ALL=C.UTF-8 HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LP_NUM_THREADS=1
  mkdir -p "$HOME"
  cat >"$work/inside.sh" <<SCRIPT
w=$(printf %q "$work")
step() { touch "\$w/\$1"; local i; for ((i = 0; i < 200; i++)); do [ -e "\$w/\$2" ] && return; sleep 0.05; done; exit 1; }
cursor_style() {  # the terminal's answer to DECRQSS of the cursor style, if any
  stty raw -echo min 0 time 3; printf '\033P\$q q\033\\\\\\033[c'
  timeout --foreground 3 cat | od -An -c | tr -s ' \\n' ' ' >"\$w/\$1.tmp"; stty sane
  mv "\$w/\$1.tmp" "\$w/\$1"
}
cd $(printf %q "$home") || exit 1
printf '\033]2;realterm before\033\\\\\\033[?25l\033[H\033[2J'
echo "\$TERM" >"\$w/term"
step blank blank.taken
printf '\033[41m\033[1;1H \033[3;5H \033[0m'
step marks marks.taken
printf '\033[0m\033[1;1H \033[3;5H \033[2;1H\033[94;40m░\033[3;1H\033[34;40m░\033[2;3H\033[40m \033[0m'
step samples samples.taken
printf '\033[0m\033[H\033[2J\033[?25h'
stty raw -echo; : >"\$w/keys.tmp"; touch "\$w/keys.ready"
until [ "\$(tail -c1 "\$w/keys.tmp" | od -An -tx1 | tr -d ' ')" = 0d ]; do
  dd bs=1 count=1 >>"\$w/keys.tmp" 2>/dev/null || break
done
stty sane; head -c -1 "\$w/keys.tmp" >"\$w/keys"
cursor_style cursor.before
$(printf '%q ' "$dosutil" "${options[@]}") -- $tag
echo "\$?" >"\$w/status"
cursor_style cursor.after
step after closing
SCRIPT
  # Started in C:\ZOLT, where the module runs: konsole names its window after the folder.
  (cd "$home" && launch "$name" "$work/inside.sh") >"$work/terminal.log" 2>&1 &
  local pid=$!
  x11_own "$pid"
  x11_until test -e "$work/blank" ||
    skip "did not start under the virtual display: $(tail -2 "$work/terminal.log" | tr '\n' ' ')"
  x11_until eval 'window=$(xdotool search --onlyvisible --name . 2>/dev/null | head -1); [ -n "$window" ]' ||
    fail "$name: no window"
  # Keys go to the window under the pointer as well as to the focused one.
  xdotool mousemove --window "$window" 5 5
  xdotool windowfocus --sync "$window" 2>/dev/null
  # Each picture is taken once the window shows it: it differs from the one before. (The
# marks are taken away by writing over them: a clear would scroll, and move scroll bars.)
  settled_shot "$work/blank.xwd"
  touch "$work/blank.taken"
  await marks "the marks were not drawn"
  x11_until eval 'settled_shot "$work/marks.xwd"; ! cmp -s "$work/blank.xwd" "$work/marks.xwd"' ||
    fail "$name: the marks never showed"
  touch "$work/marks.taken"
  await samples "the samples were not drawn"
  local bright dark black
  x11_until samples_shown ||
    fail "$name: the samples never showed apart (cells of ${cell_w:-?} x ${cell_h:-?}; SGR 94 and 34 the same?)"
  local before_title
  before_title=$(xdotool getwindowname "$window")
  touch "$work/samples.taken"

  # Insert, Delete, Home and End as the terminal sends them, for the key check below.
  await keys.ready "did not read the keys"
  sleep 0.1
  xdotool key --delay 40 Insert x Delete x Home x End Return
  await keys "sent no keys"

  # The module: the backdrop in the bright blue sample's pixels, the larger window black.
  x11_until eval 'shot "$work/screen.xwd"; [ "$(cell_pixels "$work/screen.xwd" 2 1)" = "$bright" ]' ||
    fail "$name: the backdrop is not in the terminal's bright blue (SGR 94): $(cell_pixels "$work/screen.xwd" 2 1 | tr ' ' '\n' | sort | uniq -c | tr -s ' \n' ' ') against $(tr ' ' '\n' <<<"$bright" | sort | uniq -c | tr -s ' \n' ' ')"
  [ "$(cell_pixels "$work/screen.xwd" 3 1)" != "$dark" ] || fail "$name: the backdrop is in dark blue"
  local width height
  width=$(xwininfo -id "$window" | sed -n 's/^ *Width: //p')
  height=$(xwininfo -id "$window" | sed -n 's/^ *Height: //p')
  xdotool windowsize "$window" $((width + 20 * cell_w)) $((height + 5 * cell_h))
  x11_until eval 'shot "$work/large.xwd"; [ "$(cell_middle "$work/large.xwd" 27 90)" = "$black" ] &&
      [ "$(cell_middle "$work/large.xwd" 3 92)" = "$black" ] && [ "$(cell_middle "$work/large.xwd" 29 1)" = "$black" ]' ||
    fail "$name: beyond 80 x 25 is $(cell_middle "$work/large.xwd" 27 90) $(cell_middle "$work/large.xwd" 3 92) $(cell_middle "$work/large.xwd" 29 1), not the terminal's black $black"
  xdotool windowsize "$window" "$width" "$height"
  x11_until eval 'shot "$work/screen.xwd"; [ "$(cell_pixels "$work/screen.xwd" 2 1)" = "$bright" ]' ||
    fail "$name: the screen did not come back at 80 x 25"

  # One Esc ends it; the title and the cursor's style are as before.
  xdotool key Escape
  x11_until test -s "$work/status" || fail "$name: one Esc did not end the module"
  [ "$(cat "$work/status")" = 0 ] || fail "$name: the module ended with status $(cat "$work/status")"
  await cursor.after "no cursor style read after the module"
  local cursor_note="cursor style not reported"
  if grep -q '\$ r' "$work/cursor.before"; then
    [ "$(cat "$work/cursor.after")" = "$(cat "$work/cursor.before")" ] ||
      fail "$name: the cursor style was$(cat "$work/cursor.before"), after the module$(cat "$work/cursor.after")"
    cursor_note="cursor style as before"
  fi
  local after_title
  x11_until eval 'after_title=$(xdotool getwindowname "$window"); [ "$after_title" = "$before_title" ]' ||
    fail "$name: the title was '$before_title', after the module '$after_title'"
  touch "$work/closing"

  check_keys "$(cat "$work/term")" "$work/keys"
  echo "$name: PASS ($cursor_note)"
}

# The bytes the terminal sent for Insert, Delete, Home and End, typed into the key check
# in tmux with the terminal's TERM: each arrives as its key.
check_keys() {
  local term=$1 keys socket="realterm-keys-$$-$name"
  keys=$(cat "$2")
  tmx() { tmux -L "$socket" -f /dev/null "$@"; }
  tmx new-session -d -s keys -x 80 -y 25 "TERM=$term $(printf %q "$dosutil") --keys" \; set -s escape-time 10 ||
    fail "$name: tmux did not start"
  x11_until eval 'tmx capture-pane -p -t keys | grep -q "Press Esc twice"' || { tmx kill-server; fail "$name: no key check"; }
  local i=0 expected=(Ins Del Home End) scans=(82 83 71 79) seq hex
  local IFS=x
  for seq in $keys; do
    hex=$(printf '%s' "$seq" | od -An -v -tx1 | tr -s ' \n' '  ')
    IFS=' ' read -r -a hex <<<"$hex"
    tmx send-keys -t keys -H "${hex[@]}"
    if ! x11_until eval 'tmx capture-pane -p -t keys | sed -n 6p | grep -q "Name: *${expected[i]} "'; then
      local got
      got=$(tmx capture-pane -p -t keys | sed -n 5,6p | tr -s ' ')
      tmx kill-server
      fail "$name: ${expected[i]} (sent as $(printf '%s' "$seq" | od -An -c | tr -s ' ')) arrived as: $got"
    fi
    tmx capture-pane -p -t keys | sed -n 5p | grep -q "0, scan ${scans[i]}" || { tmx kill-server; fail "$name: ${expected[i]} has the wrong scan code"; }
    i=$((i + 1))
    IFS=x
  done
  tmx kill-server
  ((i == 4)) || fail "$name: the terminal sent $i of the 4 keys"
}

run_emulators() {
  local list=(xterm urxvt kitty alacritty st sakura lxterminal mlterm konsole tmux screen) running=() name status failed=0
  for name in "${list[@]}"; do
    if ! command -v "$(program_of "$name")" >/dev/null; then
      echo "SKIP $name: not installed" >"$results/$name"
      continue
    fi
    (check_emulator "$name") >"$results/$name" 2>&1 &
    running+=($!)
    if ((${#running[@]} >= parallel_checks)); then
      wait "${running[0]}"
      running=("${running[@]:1}")
    fi
  done
  for pid in "${running[@]}"; do wait "$pid"; done
  for name in "${list[@]}"; do
    status=$(tail -1 "$results/$name")
    case $status in
      "$name: PASS"*|"SKIP $name"*) echo "$status" ;;
      "SKIP: "*) echo "SKIP $name: ${status#SKIP: }" ;;
      *) echo "$name: FAILED"; sed 's/^/    /' "$results/$name"; failed=1 ;;
    esac
  done
  return $failed
}

# The emulators of the screenshot checks run at the same time, this many at once.
parallel_checks=3
results="$work/results"
mkdir -p "$results"
run_emulators &
emulators=$!

run_in xterm
keys_in_xterm
if command -v urxvt >/dev/null; then
  run_in urxvt
else
  echo "rxvt-unicode is not installed: only xterm was tried"
fi
wait "$emulators" || fail "the emulator checks failed (above)"
echo "PASS"
