#!/usr/bin/env bash
# The disk utilities and the file finder as a user meets them, in tmux at 80 x 25 on the
# demo set-up, whose diskettes are images: Format Diskettes formats the image in A: (the old
# image goes to the trash with its record), File Maintenance copies two files onto it,
# which mdir and fsck.fat then read, DOS DiskCopy copies the image to B: byte for byte, and
# Locate A File(s) finds the file on A:, B: and C:.
# Usage: bash diskutil.sh <path-to-dosutil> <bin-dir>
set -u
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/demo.sh"
tmux_start diskutil
demo_setup "$1" "$2"

export XDG_DATA_HOME="$work/data"
export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
mdir -i "$demo/A.img" ::DISK1.TXT >/dev/null 2>&1 || fail "the demo diskette has no DISK1.TXT"
demo_pane "XDG_DATA_HOME=$(printf %q "$XDG_DATA_HOME")"
demo_launch
wait_row 5 '║ ► Format Diskettes...... ◄ ║' || fail "main menu not shown"

# Format Diskettes: standard disk, A:, the drive's own capacity; FORMAT in the terminal.
tmx send-keys -t check Enter
wait_for 'Disk Format Menu'
tmx send-keys -t check Enter
wait_for 'Other:'
tmx send-keys -t check Enter
wait_for 'Format To Standard Capacity For This Drive'
tmx send-keys -t check Enter
wait_for 'and press ENTER when ready...'
# The terminal is handed over: mouse reporting off and the cursor shown, on a cleared screen.
[ "$(tmx display -p -t check '#{mouse_any_flag} #{cursor_flag}')" = "0 1" ] || fail "FORMAT does not have the terminal"
[ "$(tmx capture-pane -p -t check | head -1)" = "Insert new diskette for drive A:" ] ||
  fail "FORMAT does not start at the top of a cleared screen"
tmx send-keys -t check Enter
wait_for 'Format another (Y/N)?'
wait_for 'Formatting 360K'
wait_for '362,496 bytes total disk space'
wait_for '362,496 bytes available on disk'
wait_for "The old contents of A: (1 entry) are in the trash:"
wait_for "  $XDG_DATA_HOME/Trash/files"
mdir -i "$XDG_DATA_HOME/Trash/files/A.img" ::DISK1.TXT >/dev/null 2>&1 || fail "the old image is not in the trash"
grep -qx "Path=$demo/A.img" "$XDG_DATA_HOME/Trash/info/A.img.trashinfo" || fail "no record of the old image's place"
[ -z "$(mdir -b -i "$demo/A.img" ::)" ] || fail "A: still shows files"
fsck.fat -n "$demo/A.img" >/dev/null || fail "fsck.fat finds faults in the fresh image"
minfo -i "$demo/A.img" :: | grep -q 'media descriptor byte: 0xfd' || fail "the fresh image is no 360K diskette"
tmx send-keys -t check n Enter
wait_row 5 '║ ► Format Diskettes...... ◄ ║' || fail "main menu not back after FORMAT"

# File Maintenance: C:, the tree's sixth entry UTIL, CLOCK.EXE and HELLO.COM marked and
# copied to A:.
tmx send-keys -t check Down Enter
wait_for "Choose Drive for"
tmx send-keys -t check Down Down Enter
wait_for "Your Choice:"
tmx send-keys -t check Down Down Down Down Down Down Enter
wait_row 1 'Path: C:\\UTIL' || fail "the file list of C:\\UTIL did not show"
tmx send-keys -t check Space Space c
wait_for "Choose Target Drive"
tmx send-keys -t check Enter
wait_for "(C)opy all marked files."
tmx send-keys -t check c
wait_row 1 'Path: C:\\UTIL' || fail "not back in the list after the copy"
for file in CLOCK.EXE HELLO.COM; do
  mtype -i "$demo/A.img" "::$file" | cmp -s - "$demo/C/UTIL/$file" || fail "$file not copied onto the fresh diskette"
done
listing=$(mdir -i "$demo/A.img" ::)
grep -q '^CLOCK    EXE' <<<"$listing" && grep -q '^HELLO    COM' <<<"$listing" && grep -q '2 files' <<<"$listing" ||
  fail "mdir does not list the two copies: $listing"
fsck.fat -n "$demo/A.img" >/dev/null || fail "fsck.fat finds faults in A: after the copy"
tmx send-keys -t check Escape
wait_for "Your Choice:"
tmx send-keys -t check Escape
wait_for "Choose Drive for"
tmx send-keys -t check Escape
wait_row 5 '║ ► Format Diskettes...... ◄ ║' || fail "main menu not back after File Maintenance"

# DOS DiskCopy A: to B:, whose old image goes to the trash.
printf 'old\r\n' >"$work/OLD.TXT"
mcopy -i "$demo/B1.img" "$work/OLD.TXT" ::OLD.TXT
tmx send-keys -t check Down Down Enter
wait_for 'Choose Source Drive'
tmx send-keys -t check Enter
wait_for 'Choose Target Drive'
tmx send-keys -t check Down Enter
wait_for 'Press any key to continue . . .'
tmx send-keys -t check x
wait_for 'Copy another diskette (Y/N)?'
wait_for 'Copying 40 tracks'
cmp -s "$demo/A.img" "$demo/B1.img" || fail "B: is not a byte-for-byte copy of A:"
[ "$(mtype -i "$XDG_DATA_HOME/Trash/files/B1.img" ::OLD.TXT)" = $'old\r' ] || fail "B:'s old image is not in the trash"
tmx send-keys -t check n Enter
wait_row 5 '║ ► Format Diskettes...... ◄ ║' || fail "main menu not back after DISKCOPY"

# Locate A File(s): every ready drive.
tmx send-keys -t check Down Down Down Down Enter
wait_for 'File Spec:'
tmx send-keys -t check 'clock.*' Enter
wait_for 'All Ready Drives'
tmx send-keys -t check Enter
wait_for '3 files found'
wait_row 4 'A:\\CLOCK.EXE' || fail "A:'s file not listed first"
wait_row 5 'B:\\CLOCK.EXE' || fail "B:'s copy not listed"
wait_row 6 'C:\\UTIL\\CLOCK.EXE' || fail "C:'s file not listed"
tmx send-keys -t check Escape
wait_row 5 '║ ► Format Diskettes...... ◄ ║' || fail "main menu not back after the finder"

tmx send-keys -t check Escape
wait_screen '^STATUS 0$' || fail "Esc did not end the module"
check_terminal_given_back
echo "PASS"
