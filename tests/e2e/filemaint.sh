#!/usr/bin/env bash
# File Maintenance in tmux at 80 x 25 on the demo set-up, as a user goes through it: drive
# C:, the tree, C:\UTIL's file list; two files marked and copied to the diskette image in A:;
# A:'s list shows them with their dates; one scrambled with Fix and restored with the same
# password; one deleted; back to the main menu and out.
# Usage: bash filemaint.sh <path-to-dosutil> <bin-dir>
set -u
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/demo.sh"
tmux_start filemaint
demo_setup "$1" "$2"

# What the diskette image in A: holds, as mtools reads it.
export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
on_a() { mtype -i "$demo/A.img" "::$1"; }
a_has() { mdir -i "$demo/A.img" "::$1" >/dev/null 2>&1; }
demo_pane
demo_launch
keys() { demo_keys "$@"; }

# C:\UTIL's file list.
demo_util_list
wait_row 8 '^1    CLOCK    EXE      15' || fail "CLOCK.EXE not listed first"
wait_row 10 '^3    NOTES    TXT      50' || fail "NOTES.TXT not listed third"
wait_row 21 '3               109          0' || fail "totals before marking"

# Mark CLOCK.EXE and HELLO.COM: the totals follow, the whole command bar is live.
keys Space Space
wait_row 21 '3               109          2                 59                50' || fail "totals after marking"
wait_row 8 '^1  \* CLOCK' || fail "CLOCK.EXE not marked"

# Copy them to A: (no subdirectories: its root at once), all of them.
keys c
wait_for "Choose Target Drive"
keys Enter
wait_for "(C)opy all marked files."
wait_row 5 'To: A:\\' || fail "the target is not A:\\"
keys c
wait_row 1 'Path: C:\\UTIL' || fail "not back in the list after the copy"
wait_row 9 '^2  \* HELLO' || fail "the marks did not survive the copy"
on_a CLOCK.EXE | cmp -s - "$demo/C/UTIL/CLOCK.EXE" || fail "CLOCK.EXE not copied to A:"
on_a HELLO.COM | cmp -s - "$demo/C/UTIL/HELLO.COM" || fail "HELLO.COM not copied to A:"
a_has NOTES.TXT && fail "an unmarked file was copied"
fsck.fat -n "$demo/A.img" >/dev/null || fail "fsck.fat finds faults in A: after the copy"

# Out to the drive menu, then A:'s list: the copies with the source's date.
keys Escape
wait_for "Your Choice:"
keys Escape
wait_for "Choose Drive for"
keys Enter
wait_row 1 'Path: A:\\' || fail "the file list of A:\\ did not show"
date=$(grep "HELLO    COM" < <(tmx capture-pane -p -t check) | cut -c28-35)
source_date=$(date -d "@$(stat -c %Y "$demo/C/UTIL/HELLO.COM")" +%m-%d-%y | sed 's/^0/ /; s/-0/- /g')
[ "$date" = "$source_date" ] || fail "the copy's date on A: is '$date', the source's '$source_date'"
grep -q "HELLO    COM      44" < <(tmx capture-pane -p -t check) || fail "HELLO.COM not listed on A:"

# Fix HELLO.COM (the third entry, after CLOCK.EXE and DISK1.TXT) with a password, and again with the same one.
on_a HELLO.COM >"$work/hello.original"
keys Down Down Space f
wait_for "File Name to encrypt: HELLO.COM"
keys -l 'Tiger 7'
keys Enter
wait_row 1 'Path: A:\\' || fail "not back in the list after Fix"
on_a HELLO.COM | cmp -s - "$work/hello.original" && fail "Fix did not change HELLO.COM"
[ "$(on_a HELLO.COM | wc -c)" = 44 ] || fail "Fix changed HELLO.COM's length"
keys f
wait_for "File Name to encrypt: HELLO.COM"
keys -l 'Tiger 7'
keys Enter
wait_row 1 'Path: A:\\' || fail "not back in the list after the second Fix"
on_a HELLO.COM | cmp -s - "$work/hello.original" || fail "the second Fix did not restore HELLO.COM"

# Delete it: the list is read again without it.
keys d
wait_for "(D)elete all marked files."
keys d
wait_row 1 'Path: A:\\' || fail "not back in the list after Delete"
wait_gone "HELLO    COM"
a_has HELLO.COM && fail "HELLO.COM not deleted"
a_has CLOCK.EXE || fail "CLOCK.EXE deleted too"
fsck.fat -n "$demo/A.img" >/dev/null || fail "fsck.fat finds faults in A: after Fix and Delete"

# Leave: A: has no subdirectories, so the drive menu comes back; then the main menu.
keys Escape
wait_for "Choose Drive for"
keys Escape
wait_row 12 '(ESC)   Quit' || fail "main menu not back"
keys Escape
wait_row 1 '^STATUS 0$' || fail "Esc did not end the module"
check_terminal_given_back
echo "ok"
