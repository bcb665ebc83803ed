#!/usr/bin/env bash
# The layering check must refuse every include the rules forbid and stay silent on the ones
# they allow. It works on a copy of the source tree (src/, tools/, tests/, docs/):
# - named cases: one include line added to one file (made when missing), the check run,
#   its message looked for; the file put back after each case;
# - the whole table: for every row of "### Include rules" in docs/architecture.md, an
#   include of a header of every folder that holds headers, and of every file a row names,
#   added to a file of that row at once; the check must name each one the row does not
#   allow (or forbids outright), and none of those it allows.
# Usage: selftest.sh CHECK-SCRIPT SOURCE-TREE
set -u
set -f  # the rules' items hold "**", which must not expand to files
if [ $# -ne 2 ] || ! [ -f "$1" ] || ! [ -d "$2/src" ] || ! [ -f "$2/docs/architecture.md" ]; then
  echo "usage: selftest.sh CHECK-SCRIPT SOURCE-TREE (the folder holding src/, tools/, tests/, docs/)" >&2
  exit 2
fi
check=$1
real=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
tree=$work/tree
mkdir "$tree"
cp -a "$real/src" "$real/tools" "$real/tests" "$real/docs" "$tree/"

injected=""
inject() {  # file, line
  injected=$tree/$1
  rm -f "$work/saved"
  [ -f "$injected" ] && cp "$injected" "$work/saved"
  mkdir -p "$(dirname "$injected")"
  printf '%s\n' "$2" >>"$injected"
}

put_back() {
  if [ -f "$work/saved" ]; then cp "$work/saved" "$injected"; else rm -f "$injected"; fi
  # A folder the case made goes too, so that it cannot break the next case.
  rmdir -p "$(dirname "$injected")" 2>/dev/null || true
}

# file | the added line | a part of the message the check must print
refused=(
  # The includes that once slipped through.
  'src/platform/kernel/Paths.cpp|#include "platform/interp/ProgramTable.h"|src/platform/kernel/ may include only'
  'src/platform/kernel/Paths.cpp|#include "platform/host/HostMain.h"|src/platform/kernel/ may include only'
  'src/platform/drives/SafePath.cpp|#include "platform/host/HostMain.h"|src/platform/drives/ may include only'
  'src/platform/drives/fat/Volume.cpp|#include "platform/drives/DriveMap.h"|src/platform/drives/fat/ may include only'
  'src/platform/drives/fat/Volume.cpp|#include "platform/drives/image/ImageMedium.h"|src/platform/drives/fat/ may include only'
  'src/platform/terminal/TerminalModes.cpp|#include "platform/host/HostMain.h"|src/platform/terminal/ may include only'
  'src/platform/terminal/TerminalModes.cpp|#include "platform/headless/HeadlessScript.h"|src/platform/terminal/ may include only'
  'src/platform/interp/BatchFile.cpp|#include "platform/terminal/TerminalBackend.h"|src/platform/interp/ may include only'
  'src/platform/interp/BatchFile.cpp|#include "platform/host/HostMain.h"|src/platform/interp/ may include only'
  # The drive map above the kinds of drive, the finder on the toolkit, tests below the shell.
  'src/platform/drives/MediaSlots.cpp|#include "platform/drives/image/ImageDriveMedium.h"|src/platform/drives/ may include only'
  'src/platform/drives/image/ImageMedium.cpp|#include "platform/drives/DriveMap.h"|must never include src/platform/drives/DriveMap.h'
  'tools/tormelik/Finder.cpp|#include "shell/Startup.h"|tools/tormelik/ may include only'
  'tools/brisanot/TreeScan.cpp|#include "platform/drives/DriveMap.h"|tools/brisanot/ may include only'
  'tests/unit/ui/Injected.cpp|#include "shell/MainMenu.h"|tests/unit/ui/ may include only'
  'tests/unit/platform/pc/Injected.cpp|#include "rt/Console.h"|tests/unit/platform/ may include only'
  # Host headers above the platform.
  'src/ui/Frames.cpp|#include <fstream>|<fstream>: a host header'
  'src/rt/Injected.cpp|#include <iostream>|<iostream>: a host header'
  'src/dos/Injected.h|#include <thread>|<thread>: a host header'
  'src/tree/Injected.cpp|#include <chrono>|<chrono>: a host header'
  'src/files/Injected.cpp|#include <filesystem>|<filesystem>: a host header'
  'src/diskutil/Injected.cpp|#include <unistd.h>|<unistd.h>: a host header'
  'src/shell/Injected.cpp|  #  include <sys/stat.h>|<sys/stat.h>: a host header'
  'src/ui/Injected.cpp|#include <cstdio>|<cstdio>: a host header'
  'src/ui/Injected.cpp|#include <ctime>|<ctime>: a host header'
  'src/main.cpp|#include <random>|<random>: a host header'
  # Names the check must be able to place.
  'src/ui/Injected.cpp|#include "Menu.h"|"Menu.h": not named from src/'
  'src/ui/Injected.cpp|#include "../platform/pc/Idle.h"|not named from src/'
  'src/ui/Injected.cpp|#include "ui/../platform/pc/Idle.h"|not named from src/'
  'src/ui/Injected.cpp|#include DOSUTIL_HOST_HEADER|neither <...> nor "..."'
  'tools/doscopy/Injected.cpp|#include "NoSuchHeader.h"|a file the check cannot place'
  'src/extra/Injected.cpp|#include <map>|src/extra/: a folder no row of the include rules covers'
  'tests/extra/Injected.cpp|#include <map>|tests/extra/: a folder no row'
)

# Includes the rules allow: the check must stay silent.
allowed=(
  'src/platform/drives/DriveMap.cpp|#include "platform/drives/image/ImageMedium.h"'
  'src/platform/drives/fat/Volume.cpp|#include "platform/drives/DosCodes.h"'
  'src/platform/kernel/Injected.cpp|#include <fstream>'
  'src/ui/Injected.cpp|#include <string_view>'
  'tools/tormelik/Injected.cpp|#include "ToolConsole.h"'
  'tests/unit/tools/Injected.cpp|#include "FileSearch.h"'
  'tests/unit/tree/Injected.cpp|#include "support/ScreenProbe.h"'
  'tests/unit/tree/Injected.cpp|#include "shell/ErrorTrap.h"'
)

if ! out=$(bash "$check" "$tree"); then
  echo "the check fails on the unchanged tree:"; echo "$out"; failures=$((failures + 1))
fi

for case in "${refused[@]}"; do
  IFS='|' read -r file line expected <<<"$case"
  inject "$file" "$line"
  out=$(bash "$check" "$tree")
  rc=$?
  put_back
  if [ "$rc" -ne 1 ]; then
    echo "not refused (exit $rc): '$line' in $file"; failures=$((failures + 1))
  elif ! grep -qF -- "$expected" <<<"$out" || ! grep -qF -- "${file%/*}/" <<<"$out"; then
    echo "refused without the expected message for '$line' in $file:"
    echo "  expected: $expected"; echo "  got: $out"; failures=$((failures + 1))
  fi
done

for case in "${allowed[@]}"; do
  IFS='|' read -r file line <<<"$case"
  inject "$file" "$line"
  out=$(bash "$check" "$tree")
  rc=$?
  put_back
  if [ "$rc" -ne 0 ]; then
    echo "refused an allowed include: '$line' in $file:"; echo "$out"; failures=$((failures + 1))
  fi
done

# A doc without the table, and a row without its four columns, are refused.
cp "$tree/docs/architecture.md" "$work/doc"
sed -i 's/^### Include rules/### Include notes/' "$tree/docs/architecture.md"
bash "$check" "$tree" | grep -q 'no table under' || { echo "a doc without the table is not refused"; failures=$((failures + 1)); }
cp "$work/doc" "$tree/docs/architecture.md"
sed -i 's/^| `src\/ui\/` | \(.*\) | | standard computing headers |$/| `src\/ui\/` | \1 |/' "$tree/docs/architecture.md"
bash "$check" "$tree" | grep -q 'without four columns' || { echo "a row without four columns is not refused"; failures=$((failures + 1)); }
cp "$work/doc" "$tree/docs/architecture.md"

# The whole table. Rows as "key TAB may TAB never", items blank-separated.
awk '
  /^### Include rules/ { inside = 1; next }
  inside && /^#/ { exit }
  inside && /^\| `/ {
    split($0, cell, "|")
    key = cell[2]; gsub(/[ `]/, "", key)
    printf "%s\t%s\t%s\n", key, Items(cell[3]), Items(cell[4])
  }
  function Items(text,    out) {
    out = ""
    while (match(text, /`[^`]+`/)) {
      out = out " " substr(text, RSTART + 1, RLENGTH - 2); text = substr(text, RSTART + RLENGTH)
    }
    return out
  }
' "$tree/docs/architecture.md" >"$work/rows"
[ "$(wc -l <"$work/rows")" -gt 20 ] || { echo "the table's rows were not read"; failures=$((failures + 1)); }

# One header of every folder that holds headers, and every file a row names.
(cd "$tree" && find src tools tests -name '*.h' | sort | awk -F/ '{ d = $0; sub(/\/[^\/]*$/, "", d); if (!(d in seen)) { seen[d] = 1; print } }') >"$work/targets"
tr '\t ' '\n\n' <"$work/rows" | grep '\.h$' | sort -u >>"$work/targets"

# What the rules say of an include of target from a file of the row: 0 allowed, 1 refused.
matches() {  # item, target
  case $1 in
    */\*\*) [[ $2 == "${1%\*\*}"* ]] ;;
    */) [ "${2%/*}/" = "$1" ] ;;
    *) [ "$2" = "$1" ] ;;
  esac
}
verdict() {  # may, never, target
  local item
  for item in $2; do matches "$item" "$3" && return 1; done
  for item in $1; do matches "$item" "$3" && return 0; done
  return 1
}
# How a file of that folder names the target.
include_name() {  # target, the including file
  case $1 in
    src/*) echo "${1#src/}" ;;
    tools/*) echo "${1##*/}" ;;
    tests/*) echo "${1#tests/}" ;;
  esac
}

: >"$work/expect_refused"
: >"$work/expect_allowed"
while IFS=$'\t' read -r key may never; do
  if [[ $key == */ ]]; then file=${key}LayeringCase.cpp; else file=$key; fi
  while read -r target; do
    [ "${target%/*}" = "${file%/*}" ] && continue
    name=$(include_name "$target" "$file")
    # Tools name their own headers bare; a bare name found in two tools is no case here.
    if [[ $target == tools/* ]] && [ "$(find "$tree/tools" -name "$name" | wc -l)" -gt 1 ]; then continue; fi
    [[ $file == src/* && $target != src/* ]] && continue  # src/ names only src/ files
    mkdir -p "$tree/${file%/*}"
    printf '#include "%s"\n' "$name" >>"$tree/$file"
    number=$(wc -l <"$tree/$file")
    if verdict "$may" "$never" "$target"; then
      echo "$file:$number:" >>"$work/expect_allowed"
    else
      echo "$file:$number:" >>"$work/expect_refused"
    fi
  done <"$work/targets"
done <"$work/rows"
out=$(bash "$check" "$tree")
while read -r place; do
  grep -qF -- "$place" <<<"$out" || { echo "not refused: the include at $place"; failures=$((failures + 1)); }
done <"$work/expect_refused"
while read -r place; do
  grep -qF -- "$place" <<<"$out" && { echo "refused an allowed include at $place: $(grep -F -- "$place" <<<"$out")"; failures=$((failures + 1)); }
done <"$work/expect_allowed"
table_cases=$(($(wc -l <"$work/expect_refused") + $(wc -l <"$work/expect_allowed")))
[ "$(wc -l <"$work/expect_refused")" -gt 100 ] || { echo "too few refused cases from the table"; failures=$((failures + 1)); }

total=$((1 + ${#refused[@]} + ${#allowed[@]} + 2 + table_cases))
if [ "$failures" -gt 0 ]; then
  echo "$failures of $total layering self-test cases failed"
  exit 1
fi
echo "all $total layering self-test cases passed ($table_cases from the table)"
