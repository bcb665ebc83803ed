#!/usr/bin/env bash
# The layering check must fail on every kind of forbidden include and pass on allowed ones.
# Each case adds one include line to a copy of the real source tree (to the named file,
# made when missing), runs the check on the copy and looks for the rule's message naming
# the file; the file is put back after each case.
# Usage: selftest.sh CHECK-SCRIPT SRC-DIR
set -u
check=$1
real_src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cp -a "$real_src" "$work/src"

injected=""
inject() {  # file, line
  injected=$work/src/$1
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
  'ui/Frames.cpp|#include <fstream>|ui/Frames.cpp:'
  'ui/Frames.cpp|#include <fstream>|<fstream>: a host header above the platform'
  'rt/Injected.cpp|#include <iostream>|<iostream>: a host header'
  'dos/Injected.h|#include <thread>|<thread>: a host header'
  'tree/Injected.cpp|#include <chrono>|<chrono>: a host header'
  'files/Injected.cpp|#include <filesystem>|<filesystem>: a host header'
  'diskutil/Injected.cpp|#include <unistd.h>|<unistd.h>: a host header'
  'shell/Injected.cpp|  #  include <sys/stat.h>|<sys/stat.h>: a host header'
  'ui/Injected.cpp|#include <cstdio>|<cstdio>: a host header'
  'ui/Injected.cpp|#include <ctime>|<ctime>: a host header'
  'ui/Injected.cpp|#include <random>|<random>: a host header'
  'shell/MainMenu.cpp|#include "platform/DosKernel.h"|shell/ reaches the platform only through rt/ and dos/'
  'ui/Injected.cpp|#include "platform/pc/VideoMemory.h"|ui/ reaches the platform only'
  'tree/Injected.cpp|#include "platform/kernel/DosKernel.h"|tree/ reaches the platform only'
  'files/Injected.cpp|#include "platform/drives/DriveMap.h"|files/ reaches the platform only'
  'diskutil/Injected.cpp|#include "platform/pc/Idle.h"|diskutil/ reaches the platform only'
  'ui/Injected.cpp|#include "tree/TreeFiles.h"|ui/ may include only dos rt'
  'ui/Injected.cpp|#include "shell/MainMenu.h"|ui/ may include only'
  'tree/Injected.cpp|#include "files/FileList.h"|tree/ may include only'
  'tree/Injected.cpp|#include "diskutil/Format.h"|tree/ may include only'
  'files/Injected.cpp|#include "diskutil/Format.h"|files/ may include only'
  'diskutil/Injected.cpp|#include "files/FileList.h"|diskutil/ may include only'
  'files/Injected.cpp|#include "shell/MainMenu.h"|files/ may include only'
  'dos/Injected.cpp|#include "ui/Menu.h"|dos/ may include only'
  'rt/Injected.cpp|#include "dos/DriveServices.h"|rt/ may include only platform'
  'rt/Injected.cpp|#include "ui/Menu.h"|rt/ may include only'
  'platform/pc/Injected.cpp|#include "rt/Console.h"|platform/ may include only itself'
  'platform/kernel/Injected.cpp|#include "shell/Startup.h"|platform/ may include only itself'
  'platform/terminal/Injected.cpp|#include "platform/drives/DriveMap.h"|platform/terminal/ must not include platform/drives/'
  'platform/terminal/Injected.cpp|#include "platform/kernel/DosKernel.h"|platform/terminal/ must not include platform/kernel/'
  'platform/terminal/Injected.cpp|#include "platform/interp/ChildProcess.h"|platform/terminal/ must not include platform/interp/'
  'platform/headless/Injected.cpp|#include "platform/drives/DriveMap.h"|platform/headless/ must not include platform/drives/'
  'platform/headless/Injected.cpp|#include "platform/kernel/DosKernel.h"|platform/headless/ must not include platform/kernel/'
  'platform/headless/Injected.cpp|#include "platform/interp/ChildProcess.h"|platform/headless/ must not include platform/interp/'
  'platform/drives/Injected.cpp|#include "platform/terminal/TerminalModes.h"|platform/drives/ must not include platform/terminal/'
  'platform/drives/Injected.cpp|#include "platform/headless/HeadlessScript.h"|platform/drives/ must not include platform/headless/'
  'platform/drives/Injected.cpp|#include "platform/interp/ProgramTable.h"|platform/drives/ must not include platform/interp/'
  'platform/drives/Injected.cpp|#include "platform/kernel/DosKernel.h"|platform/drives/ must not include platform/kernel/'
  'platform/pc/Injected.cpp|#include "platform/terminal/TerminalModes.h"|platform/pc/ must not include platform/terminal/'
  'ui/Injected.cpp|#include "Menu.h"|"Menu.h": not named from src/'
  'ui/Injected.cpp|#include "../platform/pc/Idle.h"|not named from src/'
  'ui/Injected.cpp|#include "ui/../platform/pc/Idle.h"|not named from src/'
  'ui/Injected.cpp|#include DOSUTIL_HOST_HEADER|neither <...> nor "..."'
  'extra/Injected.cpp|#include <fstream>|extra/: a folder of src/ that is no layer'
)

# Includes the rules allow: the check must stay silent.
allowed=(
  'shell/Injected.cpp|#include "diskutil/Format.h"'
  'shell/Injected.cpp|#include "files/FileList.h"'
  'files/Injected.cpp|#include "tree/TreeFiles.h"'
  'diskutil/Injected.cpp|#include "tree/TreeFiles.h"'
  'tree/Injected.cpp|#include "ui/Menu.h"'
  'ui/Injected.cpp|#include "dos/DriveServices.h"'
  'dos/Injected.cpp|#include "rt/Console.h"'
  'dos/Injected.cpp|#include "platform/kernel/DosKernel.h"'
  'rt/Injected.cpp|#include "platform/pc/VideoMemory.h"'
  'ui/Injected.cpp|#include <string_view>'
  'ui/Injected.cpp|#include <charconv>'
  'platform/kernel/Injected.cpp|#include <fstream>'
  'platform/kernel/Injected.cpp|#include "platform/drives/DriveMap.h"'
  'platform/interp/Injected.cpp|#include "platform/kernel/DosKernel.h"'
  'platform/host/Injected.cpp|#include "platform/terminal/TerminalBackend.h"'
  'platform/terminal/Injected.cpp|#include "platform/pc/VideoMemory.h"'
)

if ! out=$(bash "$check" "$work/src"); then
  echo "the check fails on the unchanged tree:"; echo "$out"; failures=$((failures + 1))
fi

for case in "${refused[@]}"; do
  IFS='|' read -r file line expected <<<"$case"
  inject "$file" "$line"
  out=$(bash "$check" "$work/src")
  rc=$?
  put_back
  if [ "$rc" -ne 1 ]; then
    echo "not refused (exit $rc): '$line' in $file"; failures=$((failures + 1))
  elif ! grep -qF -- "$expected" <<<"$out" || ! grep -qF -- "${file%%/*}" <<<"$out"; then
    echo "refused without the expected message for '$line' in $file:"
    echo "  expected: $expected"; echo "  got: $out"; failures=$((failures + 1))
  fi
done

for case in "${allowed[@]}"; do
  IFS='|' read -r file line <<<"$case"
  inject "$file" "$line"
  out=$(bash "$check" "$work/src")
  rc=$?
  put_back
  if [ "$rc" -ne 0 ]; then
    echo "refused an allowed include: '$line' in $file:"; echo "$out"; failures=$((failures + 1))
  fi
done

total=$((1 + ${#refused[@]} + ${#allowed[@]}))
if [ "$failures" -gt 0 ]; then
  echo "$failures of $total layering self-test cases failed"
  exit 1
fi
echo "all $total layering self-test cases passed"
