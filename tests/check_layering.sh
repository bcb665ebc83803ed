#!/usr/bin/env bash
# The include rules of the source tree (docs/architecture.md, "Layers"):
# - calls go one way: shell -> diskutil, files -> tree -> ui -> dos, rt -> platform;
# - shell, diskutil, files, tree and ui never include platform/ directly;
# - nothing above the platform includes a host header: only the standard headers listed
#   below, which compute and never reach the host;
# - inside the platform, terminal/ and headless/ include nothing of drives/, kernel/ or
#   interp/, drives/ nothing of terminal/, headless/, interp/ or kernel/, and pc/ only itself;
# - every include of the project names its file from src/ ("ui/Menu.h").
# Usage: check_layering.sh SRC-DIR. Prints each broken rule; exit status 1 when any is.
set -u
src=${1:?usage: check_layering.sh SRC-DIR}
[ -d "$src" ] || { echo "check_layering: no folder $src" >&2; exit 2; }

# The standard headers the module may include.
pure_headers=" algorithm any array bit bitset cassert cctype cfloat charconv cinttypes climits
  cmath compare complex concepts cstddef cstdint cstring deque exception format forward_list
  functional initializer_list iterator limits list map memory new numbers numeric optional
  queue ranges ratio set span sstream stack stdexcept string string_view tuple type_traits
  typeindex typeinfo unordered_map unordered_set utility variant vector version "
pure_headers=$(echo $pure_headers)  # one blank between names

module_layers="shell diskutil files tree ui dos rt"
# The layers each layer may include besides itself.
declare -A may_include=(
  [shell]="diskutil files tree ui dos rt"
  [diskutil]="tree ui dos rt"
  [files]="tree ui dos rt"
  [tree]="ui dos rt"
  [ui]="dos rt"
  [dos]="rt platform"
  [rt]="platform"
  [platform]=""
)
# The platform's subsystems each platform subsystem must not include.
declare -A platform_forbids=(
  [pc]="terminal headless drives kernel interp host"
  [terminal]="drives kernel interp"
  [headless]="drives kernel interp"
  [drives]="terminal headless interp kernel"
)

status=0
broken() {  # file, line number, the include, what rule it breaks
  echo "${1#"$src"/}:$2: $3: $4"
  status=1
}

contains() {  # list, word
  case " $1 " in *" $2 "*) return 0 ;; esac
  return 1
}

check_include() {  # layer, platform subsystem or "", file, line number, include line
  local layer=$1 sub=$2 file=$3 number=$4 line=$5 target top part
  if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
    target=${BASH_REMATCH[1]}
    if [ "$layer" != platform ] && ! contains "$pure_headers" "$target"; then
      broken "$file" "$number" "<$target>" "a host header above the platform"
    fi
    return
  fi
  if ! [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
    broken "$file" "$number" "${line#"${line%%[![:space:]]*}"}" "an include that is neither <...> nor \"...\""
    return
  fi
  target=${BASH_REMATCH[1]}
  top=${target%%/*}
  if [ "$top" = "$target" ] || [[ $target == *..* ]] || [ -z "${may_include[$top]+set}" ]; then
    broken "$file" "$number" "\"$target\"" "not named from src/ by its layer (\"ui/Menu.h\")"
    return
  fi
  if [ "$top" != "$layer" ] && ! contains "${may_include[$layer]}" "$top"; then
    if [ "$top" = platform ]; then
      broken "$file" "$number" "\"$target\"" "$layer/ reaches the platform only through rt/ and dos/"
    else
      broken "$file" "$number" "\"$target\"" "$layer/ may include only ${may_include[$layer]:-itself}"
    fi
    return
  fi
  if [ -n "$sub" ] && [ "$top" = platform ]; then
    part=${target#platform/}
    part=${part%%/*}
    if contains "${platform_forbids[$sub]:-}" "$part"; then
      broken "$file" "$number" "\"$target\"" "platform/$sub/ must not include platform/$part/"
    fi
  fi
}

check_folder() {  # layer
  local layer=$1 hit file rest number line sub
  [ -d "$src/$layer" ] || return 0
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    number=${rest%%:*}
    line=${rest#*:}
    sub=""
    if [ "$layer" = platform ]; then
      sub=${file#"$src"/platform/}
      [[ $sub == */* ]] && sub=${sub%%/*} || sub=""
    fi
    check_include "$layer" "$sub" "$file" "$number" "$line"
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' "$src/$layer" | sort -t: -k1,1 -k2,2n)
}

for layer in $module_layers platform; do check_folder "$layer"; done

# A folder of src/ that is no known layer would escape every rule.
shopt -s nullglob
for dir in "$src"/*/; do
  dir=${dir%/}
  name=${dir##*/}
  [ -z "${may_include[$name]+set}" ] && { echo "$name/: a folder of src/ that is no layer (add it to this check)"; status=1; }
done

exit $status
