#!/usr/bin/env bash
# Nothing above the platform includes a host header, and calls go one way:
# shell -> ui, diskutil, tree, files -> dos, rt -> platform.
set -u
src=$1
status=0
host='<(unistd|fcntl|dirent|termios|poll|signal|errno|spawn|pwd|curses|ncurses|term|filesystem|sys/[a-z_]+)\.?h?>'
for layer in shell ui diskutil tree files dos rt; do
  [ -d "$src/$layer" ] || continue
  if hits=$(grep -rnE "#include *$host" "$src/$layer"); then
    echo "host header above the platform:"; echo "$hits"; status=1
  fi
done
check() {  # layer, the layers it must not include
  local layer=$1; shift
  [ -d "$src/$layer" ] || return 0
  local up
  for up in "$@"; do
    if hits=$(grep -rnE "#include *\"$up/" "$src/$layer"); then
      echo "$layer calls up into $up:"; echo "$hits"; status=1
    fi
  done
}
check platform rt dos ui diskutil tree files shell
check rt dos ui diskutil tree files shell
check dos ui diskutil tree files shell
check ui diskutil tree files shell
check diskutil shell
check tree shell
check files shell
exit $status
