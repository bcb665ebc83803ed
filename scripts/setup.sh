# Shared set-up for scripts/run and scripts/test: installs what is missing and builds.
# Sourced, not run.

DOSUTIL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DOSUTIL_PACKAGES=(build-essential cmake ninja-build pkg-config libgtest-dev libncurses-dev tmux attr man-db groff-base mandoc)
DOSUTIL_PACKAGES+=(mtools dosfstools fdisk)  # the FAT driver tests build and check images with these
DOSUTIL_PACKAGES+=(xvfb xfonts-base xterm xdotool x11-apps x11-utils)  # the end-to-end test in a real xterm
# Tried too, but a test run goes on without them (their part of a test is skipped).
DOSUTIL_OPTIONAL_PACKAGES=(clang libclang-rt-14-dev)
# The terminal emulators the real-terminal test runs the module in besides xterm.
DOSUTIL_OPTIONAL_PACKAGES+=(rxvt-unicode kitty alacritty stterm sakura lxterminal mlterm konsole screen)

# dosutil_apt ARGUMENTS...: apt-get -qq with what it says on standard error. While another
# process holds the package manager's lock, it waits for it (one line says so), up to
# DOSUTIL_APT_LOCK_WAIT seconds (120), then says what to do.
dosutil_apt() {
  local limit=${DOSUTIL_APT_LOCK_WAIT:-120} waited=0 said="" out status
  while :; do
    out=$(apt-get -qq "$@" 2>&1) && status=0 || status=$?
    if ((status != 0)) && grep -qE 'Could not get lock|Unable to lock|Unable to acquire the dpkg' <<<"$out"; then
      if ((waited < limit)); then
        [ -n "$said" ] || echo "dosutil: another process holds the package manager's lock; waiting for it (at most $limit s) ..." >&2
        said=1
        sleep 1
        waited=$((waited + 1))
        continue
      fi
      echo "dosutil: the package manager was still locked by another process after $limit s (an update or" >&2
      echo "dosutil: another apt-get running?): let it finish, then run this again" >&2
      return "$status"
    fi
    [ -n "$out" ] && printf '%s\n' "$out" >&2
    return "$status"
  done
}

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
    dosutil_apt update && dosutil_apt install -y $missing ||
      { echo "dosutil: the packages could not be installed (above): $missing" >&2; return 1; }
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
      dosutil_apt install -y "$p" 2>/dev/null || { dosutil_apt update && dosutil_apt install -y "$p"; } && continue
    fi
    echo "dosutil: $p is not installed; the tests that use it skip that part" >&2
  done
  return 0
}

# How many jobs the build and the tests run at once: DOSUTIL_JOBS, else CMake's own
# CMAKE_BUILD_PARALLEL_LEVEL, else one per core.
dosutil_jobs() {
  local jobs=${DOSUTIL_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-}}
  if [[ ! $jobs =~ ^[1-9][0-9]*$ ]]; then
    [ -n "$jobs" ] && echo "dosutil: DOSUTIL_JOBS/CMAKE_BUILD_PARALLEL_LEVEL is not a number ($jobs): one job per core" >&2
    jobs=$(nproc)
  fi
  echo "$jobs"
}

# dosutil_build DIR [cmake options...]
dosutil_build() {
  local dir=$1; shift
  cmake -S "$DOSUTIL_ROOT" -B "$dir" -G Ninja "$@" >/dev/null || return 1
  cmake --build "$dir" -j "$(dosutil_jobs)" || return 1
}
