#!/usr/bin/env bash
# Builds the pack, the host stand-ins and the worksheet (not the tests), and
# shows a few worksheet calls; any arguments are expressions to evaluate
# instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$top/build}
BUILD_TARGETS=worksheet "$top/scripts/setup.sh" "$build_dir" >/dev/null
runner=$(cat "$build_dir/runner")
worksheet() { $runner "$build_dir/worksheet" "$@"; }
if [ $# -gt 0 ]; then
  worksheet "$@"; exit
fi
while IFS= read -r expression; do
  [ -n "$expression" ] || continue
  printf '> %s\n' "$expression"
  worksheet "$expression" || true
done < "$top/scripts/demo.ws"
