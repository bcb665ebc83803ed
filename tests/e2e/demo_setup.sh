#!/usr/bin/env bash
# The demo set-up of scripts/run: made whole on the first run, the diskettes as images that
# mtools and fsck.fat accept; a later run adds what is missing but leaves a diskette taken
# out (A.img moved away) out, changes no file, and still maps the drive (a drive with no
# diskette in it).
# Usage: bash demo_setup.sh <path-to-dosutil> <bin-dir>
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
demo=$work/data/dosutil/demo
run_demo() { XDG_DATA_HOME="$work/data" bash "$root/scripts/demo.sh"; }

options=$(run_demo) || fail "demo.sh failed"
[ -f "$demo/C/ZOLT/CONFIG.IFO" ] || fail "no CONFIG.IFO"
export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
[ "$(mtype -i "$demo/A.img" ::DISK1.TXT)" = $'A file on the 360K diskette.\r' ] || fail "no DISK1.TXT on the diskette in A:"
fsck.fat -n "$demo/A.img" >/dev/null || fail "fsck.fat finds faults in A.img"
minfo -i "$demo/A.img" :: | grep -q 'media descriptor byte: 0xfd' || fail "A.img is no 360K diskette"
for b in B1 B2; do
  minfo -i "$demo/$b.img" :: | grep -q 'small size: 2880 sectors' || fail "$b.img is no 1.44M diskette"
done
grep -qxF "A=$demo/A.img|-" <<<"$options" || fail "A: not mapped: $options"
grep -qxF "B=$demo/B1.img|$demo/B2.img" <<<"$options" || fail "B: not mapped: $options"

mv "$demo/A.img" "$work/A-out"
printf 'changed\r\n' >"$demo/C/ZOLT/README.TXT"
rm "$demo/C/CONFIG.SYS"
options=$(run_demo) || fail "demo.sh failed the second time"
[ -e "$demo/A.img" ] && fail "the diskette taken out of A: was put back"
grep -qxF "A=$demo/A.img|-" <<<"$options" || fail "A: no longer mapped: $options"
[ "$(cat "$demo/C/ZOLT/README.TXT")" = $'changed\r' ] || fail "a file there was changed"
[ -f "$demo/C/CONFIG.SYS" ] || fail "a missing file was not made again"

mv "$work/A-out" "$demo/A.img"
run_demo >/dev/null || fail "demo.sh failed the third time"
mdir -i "$demo/A.img" :: | grep -q '^DISK1    TXT' || fail "the diskette put back lost its file"
echo "PASS"
