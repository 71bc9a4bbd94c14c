#!/usr/bin/env bash
# Builds the pack and runs its benchmarks: transforms, cosine, evaluation, or
# all three when none is named.
#   scripts/bench.sh [transforms] [cosine] [evaluation]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$top/build}
"$top/scripts/setup.sh" "$build_dir" >/dev/null
runner=$(cat "$build_dir/runner")
[ $# -gt 0 ] || set -- transforms cosine evaluation
for name in "$@"; do
  echo "== $name"
  $runner "$build_dir/tools/${name}_benchmark"
done
