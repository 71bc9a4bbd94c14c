#!/usr/bin/env bash
# Installs what the build needs (as root) and builds the pack out of tree.
#   scripts/setup.sh BUILD_DIR [CMAKE_ARGS...]
# BUILD_TARGETS, when set, names the only targets to build (with what they
# need); otherwise everything is built, the tests included.
set -euo pipefail

build_dir=${1:?usage: scripts/setup.sh BUILD_DIR [CMAKE_ARGS...]}
shift
top=$(cd "$(dirname "$0")/.." && pwd)

updated=0
install_missing() {
  [ $# -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing Debian packages: $*" >&2
    echo "setup: install them as root (apt-get install $*) and run again" >&2
    exit 1
  fi
  echo "setup: installing $*"
  export DEBIAN_FRONTEND=noninteractive
  [ $updated -eq 1 ] || { apt-get update -qq; updated=1; }
  apt-get install -y -qq "$@" >/dev/null
}

# True when this kernel runs 32-bit programs natively.
runs_32bit() {
  local probe ok=1
  probe=$(mktemp -d)
  printf 'int main() { return 0; }\n' > "$probe/p.c"
  gcc -m32 "$probe/p.c" -o "$probe/p" && "$probe/p" 2>/dev/null && ok=0
  rm -rf "$probe"
  return $ok
}

missing=()
dpkg -s g++-multilib >/dev/null 2>&1 || missing+=(g++-multilib)
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
install_missing "${missing[@]}"

# A kernel without 32-bit support runs the 32-bit programs under qemu-i386.
if ! runs_32bit && ! command -v qemu-i386 >/dev/null 2>&1; then
  install_missing qemu-user
fi

cmake -S "$top" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
targets=()
for target in ${BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"
