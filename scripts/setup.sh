# Shared set-up for scripts/run and scripts/test: installs what is missing and builds.
# Sourced, not run.

DOSUTIL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DOSUTIL_PACKAGES=(build-essential cmake ninja-build pkg-config libgtest-dev libncurses-dev tmux attr man-db groff-base mandoc)
DOSUTIL_PACKAGES+=(mtools dosfstools)  # the FAT driver tests check its images with these
DOSUTIL_PACKAGES+=(xvfb xfonts-base xterm xdotool x11-apps x11-utils)  # the end-to-end test in a real xterm
# Tried too, but a test run goes on without them (their part of a test is skipped).
DOSUTIL_OPTIONAL_PACKAGES=(rxvt-unicode clang libclang-rt-14-dev)

dosutil_missing_packages() {
  local missing=() p
  for p in "${DOSUTIL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  printf '%s\n' "${missing[@]}"
}

dosutil_install_packages() {
  local missing
  missing=$(dosutil_missing_packages | tr '\n' ' ')
  missing=${missing% }
  [ -z "$missing" ] && return 0
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "dosutil: this set-up needs a Debian-like system (dpkg); install: ${DOSUTIL_PACKAGES[*]}" >&2
    return 1
  fi
  if [ "$(id -u)" -eq 0 ]; then
    echo "dosutil: installing $missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2 && apt-get install -y -qq $missing >&2
  else
    echo "dosutil: these packages are missing: $missing" >&2
    echo "dosutil: install them (sudo apt-get install $missing) and run this again." >&2
    return 1
  fi
}

# Installs each optional package that is missing, where it can; one that cannot be had is
# named and left out.
dosutil_install_optional_packages() {
  local p
  for p in "${DOSUTIL_OPTIONAL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' && continue
    if [ "$(id -u)" -eq 0 ]; then
      export DEBIAN_FRONTEND=noninteractive
      apt-get install -y -qq "$p" >&2 2>/dev/null || { apt-get update -qq >&2 && apt-get install -y -qq "$p" >&2; } && continue
    fi
    echo "dosutil: $p is not installed; the tests that use it skip that part" >&2
  done
  return 0
}

# dosutil_build DIR [cmake options...]
dosutil_build() {
  local dir=$1; shift
  cmake -S "$DOSUTIL_ROOT" -B "$dir" -G Ninja "$@" >/dev/null || return 1
  cmake --build "$dir" -j "$(nproc)" || return 1
}
