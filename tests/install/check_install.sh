#!/usr/bin/env bash
# The installed program: cmake --install into a staging folder and into a prefix, the man
# page, the first-run set-up, and a start from the prefix with only the launch tag, finding
# the programs it ships.
# Usage: check_install.sh BUILD-DIR LAUNCH-TAG
set -uo pipefail
build=$1
tag=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install: $*" >&2; exit 1; }
shipped=(brisanot tormelik dosformat doscopy)

# A staging install keeps the prefix's layout below DESTDIR.
DESTDIR=$tmp/stage cmake --install "$build" --prefix /opt/dosutil >/dev/null || fail "staging install failed"
stage=$tmp/stage/opt/dosutil
[ -x "$stage/bin/dosutil" ] || fail "no bin/dosutil in the staging install"
[ -f "$stage/share/man/man1/dosutil.1" ] || fail "no man page in the staging install"
for program in "${shipped[@]}"; do
  [ -x "$build/bin/$program" ] || continue
  [ -x "$stage/libexec/dosutil/$program" ] || fail "$program not in libexec/dosutil"
  [ ! -e "$stage/bin/$program" ] || fail "$program is on PATH in bin/"
done

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "install into $prefix failed"
dosutil=$prefix/bin/dosutil

# The man page shows and is clean.
page=$prefix/share/man/man1/dosutil.1
MANPAGER=cat MANWIDTH=80 man -l "$page" 2>"$tmp/man.err" >"$tmp/man.txt" || fail "man -l failed"
grep -q -- "dosutil -- $tag" "$tmp/man.txt" || fail "the man page does not show the start command"
[ ! -s "$tmp/man.err" ] || fail "man -l warned: $(cat "$tmp/man.err")"
if command -v groff >/dev/null; then
  warnings=$(groff -ww -z -man "$page" 2>&1) || fail "groff failed"
  [ -z "$warnings" ] || fail "groff warned: $warnings"
fi
if command -v mandoc >/dev/null; then
  mandoc -T lint "$page" >"$tmp/lint.txt" 2>&1 || fail "mandoc -T lint: $(cat "$tmp/lint.txt")"
fi

# The first-run set-up, in a home of its own.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share
mkdir -p "$HOME" "$tmp/mine"
printf 'mine\n' >"$tmp/mine/NOTE.TXT"
out=$("$dosutil" --setup "$tmp/mine" 2>"$tmp/setup.err" </dev/null) || fail "--setup failed: $(cat "$tmp/setup.err")"
grep -qF "$dosutil -- $tag" <<<"$out" || fail "--setup did not print the start command on stdout: $out"
grep -qF "Update Directory Tree" <<<"$out" || fail "--setup did not say how C:'s tree is built: $out"
[ ! -s "$tmp/setup.err" ] || fail "--setup wrote to stderr: $(cat "$tmp/setup.err")"
conf=$XDG_CONFIG_HOME/dosutil/dosutil.conf
grep -qx "drive C=$tmp/mine" "$conf" || fail "C: is not the given folder in $conf"
[ "$(tail -c1 "$conf" | od -An -c | tr -d ' ')" = '\n' ] || fail "the config file does not end with a newline"
ifo=$XDG_DATA_HOME/dosutil/Z/ZOLT/CONFIG.IFO
[ "$(cat "$ifo")" = $'"Z:","ZOLT","COLOR","0"\r' ] || fail "CONFIG.IFO is not the suite's four items"
[ -d "$XDG_DATA_HOME/dosutil/A" ] && [ -d "$XDG_DATA_HOME/dosutil/B" ] || fail "no diskette folders"
[ "$(ls -A "$tmp/mine")" = NOTE.TXT ] || fail "--setup wrote into the given folder"

# A second set-up asks first: no answer keeps the file, yes replaces it.
printf '# mine\n' >>"$conf"
"$dosutil" --setup "$tmp/mine" </dev/null >/dev/null 2>&1
[ $? -eq 1 ] || fail "--setup without an answer did not end with 1"
grep -q '^# mine$' "$conf" || fail "--setup replaced the config file unasked"
printf 'y\ny\n' | "$dosutil" --setup "$tmp/mine" >/dev/null 2>&1 || fail "--setup with yes failed"
! grep -q '^# mine$' "$conf" || fail "--setup with yes kept the old config file"

# The installed program starts with only the tag, on the set-up's drives.
printf 'wait DOS/Disk Utility  Menu\nsnap menu\nkey Esc\n' >"$tmp/script"
(cd "$tmp" && DOSUTIL_HEADLESS=$tmp/script DOSUTIL_SNAPSHOTS=$tmp/snaps timeout 20 "$dosutil" -- "$tag" \
  >/dev/null 2>&1)
grep -q "DOS/Disk Utility  Menu" "$tmp/snaps/menu.txt" 2>/dev/null || fail "the installed program did not show its menu"

# --help's own example for directories of one's choice, pasted into a fresh home.
mkdir -p "$tmp/fresh"
sed -n '/^or on directories of your choice/,$p' <("$dosutil" --help) | sed -n 's/^  //p' |
  sed "s|^dosutil |DOSUTIL_HEADLESS=$tmp/script DOSUTIL_SNAPSHOTS=$tmp/fresh-snaps timeout 20 $dosutil |" >"$tmp/example.sh"
grep -q -- "--drive C=" "$tmp/example.sh" || fail "--help shows no example with a drive: $(cat "$tmp/example.sh")"
printf 'wait DOS/Disk Utility  Menu\nsnap menu\nkey Esc\n' >"$tmp/script"
(cd "$tmp" && HOME=$tmp/fresh XDG_CONFIG_HOME=$tmp/fresh/.config bash -e "$tmp/example.sh" >"$tmp/example.out" 2>&1) ||
  fail "--help's example failed in a fresh home: $(cat "$tmp/example.out")"
grep -q "DOS/Disk Utility  Menu" "$tmp/fresh-snaps/menu.txt" 2>/dev/null || fail "--help's example did not start the module"

# Each shipped program is found from the prefix; a name that is none is not.
found() {  # NAME: whether the interpreter found it
  rm -rf "$tmp/snaps"
  printf 'wait Exit status\nsnap after\nkey Esc\n' >"$tmp/script"
  (cd "$tmp" && DOSUTIL_HEADLESS=$tmp/script DOSUTIL_SNAPSHOTS=$tmp/snaps timeout 20 \
    "$dosutil" --interpreter-check "$1" </dev/null >/dev/null 2>&1)
  [ -f "$tmp/snaps/after.txt" ] || fail "no screen after running $1"
  ! grep -q "Bad command or file name" "$tmp/snaps/after.txt"
}
! found NOSUCHPR || fail "a program that does not exist was found"
declare -A names=([brisanot]=BRISANOT [tormelik]=TORMELIK [dosformat]=FORMAT [doscopy]=DISKCOPY)
for program in "${shipped[@]}"; do
  [ -x "$build/bin/$program" ] || continue
  found "${names[$program]}" || fail "${names[$program]} not found from the installed dosutil"
done
echo "install: ok"
