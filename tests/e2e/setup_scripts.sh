#!/usr/bin/env bash
# The shared set-up of scripts/run and scripts/test (scripts/setup.sh), with stand-ins for
# apt-get, dpkg-query, id and cmake on PATH: the build runs with DOSUTIL_JOBS jobs (else
# CMAKE_BUILD_PARALLEL_LEVEL, else one per core); an install that finds the package
# manager locked waits for the lock with one line and goes on once it is free, and one
# that finds it locked for good says what to do.
# Usage: bash setup_scripts.sh <path-to-dosutil> <bin-dir>
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/bin"
for name in $(env | sed -n 's/^\(DOSUTIL_[A-Z_]*\)=.*/\1/p'); do unset "$name"; done
unset CMAKE_BUILD_PARALLEL_LEVEL

# cmake records its arguments; apt-get fails with the lock message while the file "locked"
# holds a number above zero (counting it down), and records what it was asked.
cat >"$work/bin/cmake" <<EOF
#!/bin/sh
echo "\$*" >>"$work/cmake.log"
EOF
cat >"$work/bin/apt-get" <<EOF
#!/bin/bash
n=\$(cat "$work/locked" 2>/dev/null || echo 0)
if [ "\$n" -gt 0 ]; then
  echo \$((n - 1)) >"$work/locked"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
echo "\$*" >>"$work/apt.log"
EOF
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"  # nothing is installed
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"          # as root
chmod +x "$work/bin"/*
export PATH="$work/bin:$PATH"

in_setup() { (source "$root/scripts/setup.sh" && "$@"); }

# The build's jobs.
while IFS='|' read -r dosutil_jobs cmake_level want; do
  rm -f "$work/cmake.log"
  env ${dosutil_jobs:+DOSUTIL_JOBS=$dosutil_jobs} ${cmake_level:+CMAKE_BUILD_PARALLEL_LEVEL=$cmake_level} \
    bash -c 'source "$1/scripts/setup.sh" && dosutil_build "$2/build"' - "$root" "$work" 2>"$work/err" ||
    fail "dosutil_build failed: $(cat "$work/err")"
  grep -q -- "--build $work/build -j $want\$" "$work/cmake.log" ||
    fail "DOSUTIL_JOBS='$dosutil_jobs' CMAKE_BUILD_PARALLEL_LEVEL='$cmake_level': not built with $want jobs: $(cat "$work/cmake.log")"
done <<CASES
2||2
|3|3
5|3|5
||$(nproc)
lots||$(nproc)
CASES

# Locked for three tries, then free: one line, then the install.
echo 3 >"$work/locked"
rm -f "$work/apt.log"
DOSUTIL_APT_LOCK_WAIT=20 in_setup dosutil_install_packages 2>"$work/err" || fail "the install failed: $(cat "$work/err")"
[ "$(grep -c 'waiting' "$work/err")" = 1 ] || fail "not one line about the wait: $(cat "$work/err")"
grep -q '^-qq install -y .*xterm' "$work/apt.log" || fail "no install after the lock was free: $(cat "$work/apt.log")"
grep -q 'Could not get lock' "$work/err" && fail "apt's lock message was shown: $(cat "$work/err")"

# Locked for good: a bounded wait, then what to do, and a failure.
echo 1000 >"$work/locked"
rm -f "$work/apt.log"
start=$SECONDS
DOSUTIL_APT_LOCK_WAIT=2 in_setup dosutil_install_packages 2>"$work/err" && fail "a locked install passed"
((SECONDS - start < 10)) || fail "the wait for the lock took $((SECONDS - start)) s, not about 2"
grep -q 'still locked by another process after 2 s' "$work/err" || fail "no word of what happened: $(cat "$work/err")"
grep -q 'run this again' "$work/err" || fail "no word of what to do: $(cat "$work/err")"
[ -e "$work/apt.log" ] && fail "apt-get went on while locked: $(cat "$work/apt.log")"
echo "PASS"
