#!/bin/sh
# analyze --period and linearity of long records: 1M and 5M codes (HDF5),
# 5M (text) and 100M (HDF5), each in a fresh process (the fastest of three),
# with the wall seconds, time per code and peak resident memory of each run,
# the time per code against 5M's, and numpy/scipy on the 5M file beside it
# (the figures of both compared). Exits 1 with a "MISSED: ..." line for each
# miss: the 100M run over 256 MB peak RSS, over 1.5x the time per code of 5M
# or not over every code, or a figure that differs. --codes N replaces 100M
# (at least 1000000; the time rule only above 5M) for a quick run.
# The records are made one at a time in a temporary folder under $TMPDIR
# (/tmp unless set), removed on exit: 12 bytes a code, 1.2 GB for 100M.
#   bench/analysis/long_record_bench.sh [BUILD_DIR] [--codes N]
set -eu
build=build
codes=100000000
while [ $# -gt 0 ]; do
  case $1 in
    --codes) [ $# -ge 2 ] || { echo "usage: $0 [BUILD_DIR] [--codes N]" >&2; exit 2; }
             codes=$2; shift 2 ;;
    -*) echo "usage: $0 [BUILD_DIR] [--codes N]" >&2; exit 2 ;;
    *) build=$1; shift ;;
  esac
done
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP
status=0
/usr/bin/python3 "$here/long_record_bench.py" --build "$build" --work "$work" --codes "$codes" || status=$?
exit $status
