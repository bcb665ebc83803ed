#!/usr/bin/env bash
# Creates the demo set-up that scripts/run starts the module on, under
# ${XDG_DATA_HOME:-~/.local/share}/dosutil/demo, and prints the host options that map it:
#   C/        drive C: with a small directory tree, programs, texts, a read-only file and
#             a hidden one; C/ZOLT is the suite's home directory with its CONFIG.IFO
#   A.img     drive A:: a 360K diskette image with DISK1.TXT, then an empty slot
#   B1.img, B2.img
#             drive B:: two empty 1.44M diskette images. Ctrl-F4 (or Ctrl-\) swaps the
#             diskette in the drive in use. The images are made once (mformat, mcopy): a
#             diskette taken out (its image moved away) stays out on later runs
# Only what is missing is created; nothing that is there already is changed.
# Usage: demo.sh            prints the options, one a line
set -euo pipefail

demo=${XDG_DATA_HOME:-$HOME/.local/share}/dosutil/demo

# make_file RELATIVE-PATH CONTENT [MODE]: creates the file when it is not there yet.
make_file() {
  local target=$demo/$1 content=$2 mode=${3:-}
  [ -e "$target" ] || [ -L "$target" ] && return 0
  mkdir -p "$(dirname "$target")"
  printf '%s' "$content" >"$target"
  [ -n "$mode" ] && chmod "$mode" "$target"
  return 0
}

mkdir -p "$demo"/C/{ZOLT,DOS,UTIL,GAMES,DOCS/LETTERS,DOCS/REPORTS}

make_file C/ZOLT/CONFIG.IFO $'"C:"\r\n"ZOLT"\r\n"COLOR"\r\n"1"\r\n'
make_file C/ZOLT/README.TXT $'The suite\'s home directory.\r\n'
make_file C/AUTOEXEC.BAT $'@ECHO OFF\r\nPATH C:\\DOS;C:\\UTIL\r\n'
make_file C/CONFIG.SYS $'FILES=30\r\nBUFFERS=20\r\n'
make_file C/DOS/README.TXT $'Operating system files.\r\n'
make_file C/UTIL/HELLO.COM $'#!/bin/sh\necho "Hello from the demo drive."\n' 755
make_file C/UTIL/CLOCK.EXE $'#!/bin/sh\ndate\n' 755
make_file C/UTIL/NOTES.TXT $'HELLO.COM and CLOCK.EXE are small demo programs.\r\n'
make_file C/GAMES/SCORES.DAT $'ALICE,1200\r\nBOB,950\r\n'
make_file C/DOCS/LETTERS/LETTER1.TXT $'Dear reader,\r\n\r\nthis is a letter on drive C:.\r\n'
make_file C/DOCS/LETTERS/LETTER2.TXT $'A second letter.\r\n'
make_file C/DOCS/REPORTS/BUDGET.TXT $'Budget: 1,234,567\r\n'
make_file C/DOCS/READONLY.TXT $'This file is read-only.\r\n' 444
make_file C/DOCS/.hidden.txt $'This file is hidden.\r\n'
# The tree files of C: as Update Directory Tree writes them for the directories above.
make_file C/ZOLT/CDIRTREE.001 $'C:\\DOCS\r\nC:\\DOCS\\LETTERS\r\nC:\\DOCS\\REPORTS\r\nC:\\DOS\r\nC:\\GAMES\r\nC:\\UTIL\r\nC:\\ZOLT\r\n'
make_file C/ZOLT/CDIRTREE.002 $'ROOT\xC4\xBF\r\n     \xC3\xC4DOCS\r\n     \xB3    \xC0\xC4LETTERS\r\n     \xB3    \xC0\xC4REPORTS\r\n     \xC3\xC4DOS\r\n     \xC3\xC4GAMES\r\n     \xC3\xC4UTIL\r\n     \xC3\xC4ZOLT\r\n'

# The diskette images, once.
if [ ! -e "$demo/.images-made" ]; then
  export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
  mformat -C -f 360 -v DEMO -i "$demo/A.img" :: >/dev/null
  printf 'A file on the 360K diskette.\r\n' >"$demo/.disk1"
  mcopy -i "$demo/A.img" "$demo/.disk1" ::DISK1.TXT
  rm -f "$demo/.disk1"
  mformat -C -f 1440 -i "$demo/B1.img" :: >/dev/null
  mformat -C -f 1440 -i "$demo/B2.img" :: >/dev/null
  touch "$demo/.images-made"
fi

printf '%s\n' \
  "--drive" "C=$demo/C" \
  "--drive" "A=$demo/A.img|-" \
  "--drive" "B=$demo/B1.img|$demo/B2.img" \
  "--cwd" 'C:\ZOLT'
