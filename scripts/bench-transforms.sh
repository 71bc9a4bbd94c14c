#!/usr/bin/env bash
# Builds the pack and times dwt, idwt, dwts and dwti against a plain
# dot-product floor (see bench/transforms_benchmark.cpp).
#   scripts/bench-transforms.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-${BUILD_DIR:-$top/build}}
"$top/scripts/setup.sh" "$build_dir" >/dev/null
runner=$(cat "$build_dir/runner" 2>/dev/null || true)
g++ -std=c++20 -O2 -m32 -msse2 -mfpmath=sse -fnon-call-exceptions -fno-math-errno \
  -I"$top" "$top/bench/transforms_benchmark.cpp" \
  "$build_dir/libpack_core.a" "$build_dir/libharness_host.a" \
  -L"$build_dir" -lkivutils -Wl,-rpath,"$build_dir" -ldl \
  -o "$build_dir/transforms_benchmark"
$runner "$build_dir/transforms_benchmark"
