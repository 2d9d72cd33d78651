#!/usr/bin/env bash
# The checks that need builds of their own, beside scripts/test.sh: the whole
# test suite under AddressSanitizer and UBSan, the threaded tests under
# ThreadSanitizer, and every libFuzzer target from its corpus for a bounded
# time. Any finding fails the script. Each build has its own folder under
# build-check/ (TZ4870_CHECK_DIR), so the everyday build/ is left alone.
#
#   scripts/check.sh                 # everything, about a minute per fuzzer
#   scripts/check.sh asan tsan       # only the named stages (asan, tsan, fuzz)
#   TZ4870_FUZZ_SECONDS=10 scripts/check.sh fuzz
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
out=${TZ4870_CHECK_DIR:-$root/build-check}
fuzz_seconds=${TZ4870_FUZZ_SECONDS:-60}
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(asan tsan fuzz)
export QT_QPA_PLATFORM=offscreen
# Sanitized tests run slower, so fewer of them at once than scripts/test.sh.
jobs=${TZ4870_TEST_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}
# Findings must fail the run: UBSan otherwise reports and carries on.
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp

# The tests that start or race threads: device claims and link stops, workers, sample windows, the logging
# run, the session's background search, collection and device presence in
# the window, the analysis panels' own thread, the code sinks' delivery
# threads, and several boards read together (the sessions, and tz4870-cli's
# threads, whose programs the sanitized build makes too).
threaded='DeviceManager|LinkStop|SeveralThreadsUseTheirOwnPorts|SessionOnTheRealClock|StoppedReset|CollectionWorker|LoggingWorker|CodeSinks|WaitingQueue|SampleWindow|SampleStamps|MainWindowStart|LogRunTest|SessionBench|MainWindowCollect|LoggingTest|MainWindowDevice|GarbageLine|PollingUsbDriver|DeviceMonitor|BackgroundAnalysis|LinearityPanel|SinePanel|AnalysisPanelsTest|SeveralBoards|StartGate'

configure() {
  local dir=$1
  shift
  cmake -S "$root" -B "$out/$dir" -G Ninja -DTZ4870_WERROR=ON -DTZ4870_BENCH=OFF "$@" >/dev/null
}

stage() {
  local started=$SECONDS
  echo "check: $1"
  "check_$1"
  echo "check: $1 passed in $((SECONDS - started)) s"
}

check_asan() {
  configure asan -DTZ4870_ASAN=ON
  cmake --build "$out/asan"
  (cd "$out/asan" && ctest --output-on-failure -j"$jobs")
}

check_tsan() {
  configure tsan -DTZ4870_TSAN=ON
  cmake --build "$out/tsan" --target acquisition_tests datafiles_tests platform_tests session_tests ui_tests app_tests \
    tools_tests
  (cd "$out/tsan" && ctest --output-on-failure -j"$jobs" -R "$threaded")
}

check_fuzz() {
  CXX=clang++ configure fuzz -DTZ4870_FUZZ=ON
  cmake --build "$out/fuzz" --target datafile_reader_fuzz record_reader_fuzz prefs_reader_fuzz station_message_fuzz
  local target seeds
  for target in datafiles/fuzz/datafile_reader_fuzz datafiles/fuzz/record_reader_fuzz prefs/fuzz/prefs_reader_fuzz \
    mqtt/fuzz/station_message_fuzz; do
    seeds="$root/tests/$(dirname "$target")/corpus"
    [ "$(basename "$target")" = record_reader_fuzz ] && seeds="$root/tests/$(dirname "$target")/record_corpus"
    # New inputs go to a scratch corpus, so the checked-in seeds stay as reviewed;
    # a crash leaves its input in artifacts/ for a new seed and a fix.
    local work="$out/fuzz/corpus/$(basename "$target")"
    mkdir -p "$work" "$out/fuzz/artifacts"
    "$out/fuzz/tests/$target" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
      -artifact_prefix="$out/fuzz/artifacts/" "$work" "$seeds"
  done
}

for s in "${stages[@]}"; do
  case $s in
    asan | tsan | fuzz) stage "$s" ;;
    *) echo "check: unknown stage '$s' (asan, tsan, fuzz)" >&2; exit 2 ;;
  esac
done
