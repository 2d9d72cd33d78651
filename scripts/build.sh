#!/usr/bin/env bash
# Configures (once) and builds tz4870 into build/ (or $TZ4870_BUILD_DIR):
# everything, or only the targets named in TZ4870_BUILD_TARGETS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TZ4870_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja "$@"
fi
targets=()
for target in ${TZ4870_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" "${targets[@]}"
