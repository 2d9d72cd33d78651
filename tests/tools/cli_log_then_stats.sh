#!/bin/sh
# A headless logging run against the simulated controller, read back by
# stats: the file holds every announced point and END, and stats sees them.
set -eu
cli=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

TZ4870_SIMULATE=1 "$cli" log -o "$dir/run_1.adc" --points 2500 --period 0 >"$dir/out"
grep -qx 'Logging complete.' "$dir/out"
[ "$(tail -n 1 "$dir/run_1.adc")" = "$(printf 'END\r')" ]
"$cli" stats "$dir/run_1.adc" >"$dir/stats"
grep -qx 'count: 2500' "$dir/stats"
grep -qx 'dc: 2048' "$dir/stats"

# Time mode: one second at 10 ms is 100 points, announced in the header.
TZ4870_SIMULATE=1 "$cli" log -o "$dir/run_2.adc" --time 0:0:1 --period 10 >/dev/null
head -n 5 "$dir/run_2.adc" | tail -n 1 | grep -q '^100,1,    ,X'
"$cli" stats "$dir/run_2.adc" --capacity 50 | grep -qx 'count: 100'

# An existing file is kept unless --force is given.
if TZ4870_SIMULATE=1 "$cli" log -o "$dir/run_1.adc" 2>/dev/null; then exit 1; else [ $? -eq 8 ]; fi
echo ok
