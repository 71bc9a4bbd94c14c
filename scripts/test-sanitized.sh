#!/usr/bin/env bash
# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$top/build-sanitized}
"$top/scripts/setup.sh" "$build_dir" -DPACK_SANITIZE=ON
# LeakSanitizer stops the world with ptrace, which hangs under qemu-i386:
# there the leak check is off and the address and behaviour checks remain.
leaks=1
[ -z "$(cat "$build_dir/runner")" ] || leaks=0
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=$leaks} \
  ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 600
