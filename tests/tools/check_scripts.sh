#!/bin/sh
# The getting-started scripts as a fresh machine runs them, with cmake,
# apt-get and the package queries replaced by stand-ins that record what
# they were asked: run.sh builds only the three programs before starting
# the window, and setup.sh waits for the package manager's lock.
# usage: check_scripts.sh SOURCE_DIR
set -eu
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check_scripts: $*" >&2; exit 1; }

fakes=$scratch/bin
mkdir -p "$fakes" "$scratch/build/app" "$scratch/build/tools/cli"
touch "$scratch/build/build.ninja"
stub() { printf '#!/bin/sh\n%s\n' "$2" >"$fakes/$1"; chmod +x "$fakes/$1"; }
stub cmake "echo \"\$*\" >>'$scratch/cmake.log'"
stub apt-get "echo \"\$*\" >>'$scratch/apt.log'"
stub id 'echo 0'
# Every package is present for run.sh; setup.sh alone is then run with one missing.
stub dpkg-query 'echo "install ok installed"'
printf '#!/bin/sh\necho "window $*"\n' >"$scratch/build/app/tz4870"
printf '#!/bin/sh\necho "port ok"\n' >"$scratch/build/tools/cli/tz4870-cli"
chmod +x "$scratch/build/app/tz4870" "$scratch/build/tools/cli/tz4870-cli"

out=$(PATH="$fakes:$PATH" TZ4870_BUILD_DIR="$scratch/build" bash "$source/scripts/run.sh" run_1.adc)
[ "$out" = "window run_1.adc" ] || fail "run.sh did not start the window with its arguments: $out"
grep -qx -- "--build $scratch/build --target tz4870 --target tz4870-cli --target hx814-sim" "$scratch/cmake.log" \
  || fail "run.sh built more than the three programs: $(cat "$scratch/cmake.log")"
[ ! -e "$scratch/apt.log" ] || fail "setup.sh installed although everything was present"

stub dpkg-query 'case "$*" in *xauth*) exit 1;; *) echo "install ok installed";; esac'
PATH="$fakes:$PATH" bash "$source/scripts/setup.sh" >/dev/null
[ "$(grep -c -- '-o DPkg::Lock::Timeout=600 ' "$scratch/apt.log")" = 2 ] \
  || fail "setup.sh does not wait for the package manager's lock: $(cat "$scratch/apt.log")"
grep -q -- 'install .*xauth$' "$scratch/apt.log" || fail "setup.sh did not install the missing package"
