#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${TZ4870_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DTZ4870_WERROR=ON >/dev/null
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# As many tests at once as the machine has cores, at most 8: the tests with
# real pseudo-terminals and threads stay well within their time-outs there.
jobs=${TZ4870_TEST_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
ctest --output-on-failure -j"$jobs" "$@"
