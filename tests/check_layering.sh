#!/usr/bin/env bash
# The include rules of the source tree, read from their one statement: the table under
# "### Include rules" in docs/architecture.md. Each row names a folder (its files and the
# folders below it without a row of their own) or one file, what it may include besides
# its own folder, what it must never include, and which system headers it may use.
# Items: "src/ui/" a folder's own files (not the folders below it), "src/platform/**" a
# folder and everything below it, "src/rt/UCase.h" one file; "nothing" for none.
# Every C++ file of src/, tools/ and tests/ must fall under a row; every include of src/
# names its file from src/ ("ui/Menu.h"); tools and tests may also name a file of their own
# folder, of a tool's folder or of tests/support/ ("support/ScreenProbe.h").
# Usage: check_layering.sh SOURCE-TREE. Prints each broken rule; exit status 1 when any is.
set -u
root=${1:?usage: check_layering.sh SOURCE-TREE (the folder holding src/, tools/, tests/, docs/)}
[ -d "$root/src" ] || { echo "check_layering: no folder $root/src" >&2; exit 2; }
doc=$root/docs/architecture.md
[ -f "$doc" ] || { echo "check_layering: no $doc" >&2; exit 2; }

# The standard headers that compute and never reach the host: the only system headers a
# row with "standard computing headers" may use.
pure_headers="algorithm any array bit bitset cassert cctype cfloat charconv cinttypes climits
  cmath compare complex concepts cstddef cstdint cstring deque exception format forward_list
  functional initializer_list iterator limits list map memory new numbers numeric optional
  queue ranges ratio set span sstream stack stdexcept string string_view tuple type_traits
  typeindex typeinfo unordered_map unordered_set utility variant vector version"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The table's rows: folder-or-file TAB may-include TAB never TAB system-headers.
awk '
  /^### Include rules/ { inside = 1; next }
  inside && /^#/ { exit }
  inside && /^\| `/ {
    n = split($0, cell, "|")
    if (n < 6) { print "BAD\t" $0; next }
    for (i = 2; i <= 5; i++) { gsub(/^[ \t]+|[ \t]+$/, "", cell[i]) }
    key = cell[2]; gsub(/`/, "", key)
    printf "%s\t%s\t%s\t%s\n", key, Items(cell[3]), Items(cell[4]), cell[5]
  }
  function Items(text,    out, rest) {
    out = ""
    while (match(text, /`[^`]+`/)) {
      out = out (out == "" ? "" : " ") substr(text, RSTART + 1, RLENGTH - 2)
      text = substr(text, RSTART + RLENGTH)
    }
    return out
  }
' "$doc" >"$work/rules"
if ! [ -s "$work/rules" ]; then
  echo "docs/architecture.md: no table under \"### Include rules\""
  exit 1
fi

(cd "$root" && find src tools tests -type f \( -name '*.h' -o -name '*.cpp' \) | sort) >"$work/files"
(cd "$root" && xargs -a "$work/files" grep -nE '^[[:space:]]*#[[:space:]]*include' /dev/null) >"$work/includes"

awk -v pure=" $(echo $pure_headers) " '
  function Dir(path) { sub(/\/[^\/]*$/, "/", path); return path }
  function Broken(file, line, what, rule) { printf "%s:%s: %s: %s\n", file, line, what, rule; status = 1 }
  # The row that governs a file: the longest key that is the file or a folder holding it.
  function RowOf(file,    k, best) {
    best = ""
    for (k in may)
      if ((k == file || (k ~ /\/$/ && index(file, k) == 1)) && length(k) > length(best)) best = k
    return best
  }
  function Matches(item, target) {
    if (item ~ /\/\*\*$/) return index(target, substr(item, 1, length(item) - 2)) == 1
    if (item ~ /\/$/) return Dir(target) == item
    return target == item
  }
  function AnyMatch(items, target,    list, n, i) {
    n = split(items, list, " ")
    for (i = 1; i <= n; i++) if (Matches(list[i], target)) return 1
    return 0
  }
  # The tree path an include names, or "" when it cannot be placed.
  function Resolve(name, file,    top, hits, k, found) {
    if (name ~ /(^|\/)\.\.(\/|$)/ || name ~ /^\//) return ""
    top = name; sub(/\/.*/, "", top)
    if (name ~ /\//) {
      if (top in srcTop) return "src/" name
      if (file ~ /^tests\// && (top == "support" || ("tests/" name) in exists)) return "tests/" name
      if (file !~ /^src\// && (Dir(file) name) in exists) return Dir(file) name
      return ""
    }
    if (file ~ /^src\//) return ""
    if ((Dir(file) name) in exists) return Dir(file) name
    hits = 0
    for (k in exists)
      if (k ~ /^tools\// && substr(k, length(k) - length(name)) == "/" name) { hits++; found = k }
    return hits == 1 ? found : ""
  }
  FILENAME == ARGV[1] {
    split($0, f, "\t")
    if (f[1] == "BAD") { print "docs/architecture.md: a row of the include rules without four columns: " f[2]; status = 1; next }
    may[f[1]] = f[2]; never[f[1]] = f[3]; headers[f[1]] = f[4]
    next
  }
  FILENAME == ARGV[2] {
    exists[$0] = 1
    if ($0 ~ /^src\/[^\/]+\//) { t = $0; sub(/^src\//, "", t); sub(/\/.*/, "", t); srcTop[t] = 1 }
    next
  }
  FILENAME == ARGV[3] && FNR == 1 {
    for (file in exists) {
      row = RowOf(file)
      rowOf[file] = row
      if (row == "" && !(Dir(file) in told)) {
        told[Dir(file)] = 1
        printf "%s: a folder no row of the include rules covers (add one to docs/architecture.md)\n", Dir(file)
        status = 1
      }
    }
  }
  FILENAME == ARGV[3] {
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    number = rest; sub(/:.*/, "", number)
    text = substr(rest, length(number) + 2)
    row = rowOf[file]
    if (row == "") next
    if (match(text, /^[ \t]*#[ \t]*include[ \t]*<[^>]+>/)) {
      name = text; sub(/^[^<]*</, "", name); sub(/>.*/, "", name)
      if (headers[row] ~ /^standard/ && index(pure, " " name " ") == 0)
        Broken(file, number, "<" name ">", "a host header where " row " may use only the standard computing headers")
      next
    }
    if (!match(text, /^[ \t]*#[ \t]*include[ \t]*"[^"]+"/)) {
      sub(/^[ \t]+/, "", text)
      Broken(file, number, text, "an include that is neither <...> nor \"...\"")
      next
    }
    name = text; sub(/^[^"]*"/, "", name); sub(/".*/, "", name)
    target = Resolve(name, file)
    if (target == "") {
      Broken(file, number, "\"" name "\"", file ~ /^src\// ? "not named from src/ by its layer (\"ui/Menu.h\")" : "a file the check cannot place (name it from src/, or a tool'"'"'s or tests/support/ file)")
      next
    }
    if (Dir(target) == Dir(file)) next
    if (never[row] != "" && AnyMatch(never[row], target)) {
      Broken(file, number, "\"" name "\"", row " must never include " target)
      next
    }
    if (!AnyMatch(may[row], target))
      Broken(file, number, "\"" name "\"", row " may include only " (may[row] == "" ? "itself" : may[row]) ", not " target)
  }
  END { exit status }
' "$work/rules" "$work/files" "$work/includes"
