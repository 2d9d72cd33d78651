#!/usr/bin/env bash
# Installs what is missing, builds, and starts tz4870. With no controller
# attached, it runs against the simulated one and says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${TZ4870_BUILD_DIR:-$root/build}
# The three programs only: the tests and benchmarks are most of the build,
# and scripts/test.sh builds them when they are wanted.
TZ4870_BUILD_TARGETS="tz4870 tz4870-cli hx814-sim" "$root/scripts/build.sh" >/dev/null
if [ -z "${TZ4870_SIMULATE:-}" ] && [ -z "$("$build/tools/cli/tz4870-cli" list 2>/dev/null)" ]; then
  echo "run: no controller attached; using the simulated HX814 (TZ4870_SIMULATE=1)"
  export TZ4870_SIMULATE=1
fi
if [ -x "$build/app/tz4870" ]; then
  exec "$build/app/tz4870" "$@"
fi
exec "$build/tools/cli/tz4870-cli" capture "$@"
