#!/usr/bin/env bash
# The demo set-up of scripts/run: made whole on the first run; a later run adds what is
# missing but leaves a diskette taken out (A/ moved away) out, changes no file, and still
# maps the drive (a drive with no diskette in it).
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
[ -f "$demo/A/DISK1.TXT" ] || fail "no diskette in A:"
[ -d "$demo/B" ] || fail "no diskette in B:"
grep -qxF "A=$demo/A,size=360K" <<<"$options" || fail "A: not mapped: $options"

mv "$demo/A" "$work/A-out"
printf 'changed\r\n' >"$demo/C/ZOLT/README.TXT"
rm "$demo/C/CONFIG.SYS"
options=$(run_demo) || fail "demo.sh failed the second time"
[ -e "$demo/A" ] && fail "the diskette taken out of A: was put back"
grep -qxF "A=$demo/A,size=360K" <<<"$options" || fail "A: no longer mapped: $options"
[ "$(cat "$demo/C/ZOLT/README.TXT")" = $'changed\r' ] || fail "a file there was changed"
[ -f "$demo/C/CONFIG.SYS" ] || fail "a missing file was not made again"

mv "$work/A-out" "$demo/A"
run_demo >/dev/null || fail "demo.sh failed the third time"
[ -f "$demo/A/DISK1.TXT" ] || fail "the diskette put back lost its file"
echo "PASS"
