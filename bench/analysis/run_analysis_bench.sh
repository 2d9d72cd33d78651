#!/bin/sh
# linearity and sine of 5,000,000 codes: tz4870's analyses beside numpy/scipy
# computing the same figures from the same codes, each in a fresh process
# (tz4870's the fastest of three runs), with the ratios of time and the
# memory each takes beyond the codes, and the sine beside its physical
# limit: reading the codes and one bare FFTW transform of them; then the
# sine of the longest record it takes, 2^27 codes (512 MB on disk), for its
# memory. Exits 1 when an analysis is slower than numpy/scipy or takes more
# than twice the codes' size beyond them, when the sine takes more than
# three times its limit, or more than 1.7 bytes a code (0.425 times the
# codes' size) beyond them at either length.
#   bench/analysis/run_analysis_bench.sh [BUILD_DIR]
set -eu
build=${1:-build}
here=$(dirname "$0")
bench="$build/bench/analysis/analysis_bench"
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" generate "$work"
# The fastest of three runs: the machine's other work only ever adds time.
fastest() {
  for run in 1 2 3; do "$@"; done | "$python" -c '
import json, sys
runs = [json.loads(line) for line in sys.stdin]
print(json.dumps(min(runs, key=lambda run: run["seconds"])))'
}
limit=$(fastest "$bench" fft "$work/sine.i32")
echo "bare transform: $limit"
status=0
for mode in linearity sine; do
  ours=$(fastest "$bench" "$mode" "$work/$mode.i32")
  theirs=$("$python" "$here/numpy_analysis.py" "$mode" "$work/$mode.i32")
  echo "$mode tz4870: $ours"
  echo "$mode numpy:  $theirs"
  if ! "$python" - "$mode" "$ours" "$theirs" "$limit" <<'PY'
import json, sys
mode, ours, theirs = sys.argv[1], json.loads(sys.argv[2]), json.loads(sys.argv[3])
limit = json.loads(sys.argv[4])
codes = ours["codes_bytes"]
print(f"{mode}: {theirs['seconds'] / ours['seconds']:.1f}x faster "
      f"({ours['seconds']:.3f} s against {theirs['seconds']:.3f} s); beyond the codes "
      f"{ours['growth_bytes'] / codes:.2f}x their size against {theirs['growth_bytes'] / codes:.2f}x")
for key in ours:
    if key not in ("seconds", "read_seconds", "growth_bytes", "codes_bytes"):
        print(f"  {key}: {ours[key]} / {theirs[key]}")
missed = []
if ours["seconds"] >= theirs["seconds"]:
    missed.append("not faster than numpy/scipy")
if ours["growth_bytes"] > 2 * codes:
    missed.append("more than twice the codes' size beyond them")
if mode == "sine" and ours["growth_bytes"] > 0.425 * codes:
    missed.append("more than 1.7 bytes a code beyond them")
if mode == "sine":
    floor = limit["read_seconds"] + limit["seconds"]
    print(f"sine: {ours['seconds'] / floor:.2f}x its physical limit ({floor:.3f} s: reading the codes "
          f"{limit['read_seconds']:.3f} s, one bare transform {limit['seconds']:.3f} s); "
          f"{ours['seconds'] / ours['read_seconds']:.1f}x reading them")
    if ours["seconds"] > 3 * floor:
        missed.append("more than three times its physical limit")
for reason in missed:
    print(f"{mode}: MISSED: {reason}")
sys.exit(1 if missed else 0)
PY
  then
    status=1
  fi
done
# One run: what it holds does not vary from run to run.
"$bench" generate-longest "$work"
longest=$("$bench" sine "$work/sine_longest.i32")
rm -f "$work/sine_longest.i32"
echo "sine of 2^27 codes: $longest"
if ! "$python" - "$longest" <<'PY'
import json, sys
ours = json.loads(sys.argv[1])
ratio = ours["growth_bytes"] / ours["codes_bytes"]
print(f"sine of 2^27 codes: {ours['seconds']:.1f} s; beyond the codes {ratio:.2f}x their size "
      f"({ours['growth_bytes'] / (ours['codes_bytes'] / 4):.2f} bytes a code)")
if ratio > 0.425:
    print("sine of 2^27 codes: MISSED: more than 1.7 bytes a code beyond them")
    sys.exit(1)
PY
then
  status=1
fi
exit $status
