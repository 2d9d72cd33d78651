#!/bin/bash
# Standard output as a script relies on it: a command whose output cannot be
# written exits 8 with one line on stderr naming the reason, and a command
# ended by a signal leaves its output on a whole line, in a file and through
# a pipe. "--" ends the options of every command.
set -u
cli=$(realpath "$1")
app=$(realpath "$2")
sim=$(realpath "$3")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cd "$dir"
TZ4870_SIMULATE=1 "$cli" log -o noise.adc --points 3000 --period 0 >/dev/null || fail "log noise.adc"
TZ4870_SIMULATE='clock=virtual;noise=0;signal=sine;freq=5;amp=2.2;offset=2.048' \
    "$cli" log -o sine.adc --points 4000 --period 0 >/dev/null || fail "log sine.adc"
cp noise.adc ./-x.adc

# Every program and command that prints, its standard output on a full
# device: a private node of the kernel's full device, where one can be made.
if mknod full c 1 7 2>/dev/null; then
    while IFS='|' read -r name environment command; do
        [ -n "$name" ] || continue
        env $environment $command >full 2>err
        status=$?
        [ $status -eq 8 ] || fail "$name on a full device: exit $status, not 8"
        [ "$(wc -l <err)" -eq 1 ] || fail "$name on a full device: not one line on stderr: $(cat err)"
        grep -q ': cannot write standard output: No space left on device$' err ||
            fail "$name on a full device said: $(cat err)"
    done <<TABLE
capture|TZ4870_SIMULATE=1|$cli capture -n 30000
capture, 10 codes|TZ4870_SIMULATE=1|$cli capture -n 10
identify|TZ4870_SIMULATE=1|$cli identify
identify --json|TZ4870_SIMULATE=1|$cli identify --json
list|TZ4870_SIMULATE=1|$cli list
list --json|TZ4870_SIMULATE=1|$cli list --json
log|TZ4870_SIMULATE=1|$cli log -o log.adc --points 10 --period 0 --force
stats|X=1|$cli stats noise.adc
stats --json|X=1|$cli stats noise.adc --json
analyze|X=1|$cli analyze noise.adc --period 1
analyze --json|X=1|$cli analyze noise.adc --period 1 --json
linearity|X=1|$cli linearity sine.adc
linearity --json|X=1|$cli linearity sine.adc --json
sine|X=1|$cli sine sine.adc
sine --json|X=1|$cli sine sine.adc --json
tz4870-cli --help|X=1|$cli --help
tz4870-cli --version|X=1|$cli --version
capture --help|X=1|$cli capture --help
tz4870 --help|X=1|$app --help
tz4870 --version|X=1|$app --version
hx814-sim --version|X=1|$sim --version
hx814-sim, the path|X=1|$sim
TABLE
else
    echo "no private full device (mknod refused): the full-device cases are left out"
fi

# Past a file size limit: exit 8, and what reached the file ends on a whole
# line of the codes.
(ulimit -f 8 && TZ4870_SIMULATE=clock=virtual exec "$cli" capture -n 30000 >limited.txt 2>err)
status=$?
[ $status -eq 8 ] || fail "capture past a file size limit: exit $status, not 8"
grep -q 'cannot write standard output: File too large$' err || fail "file size limit said: $(cat err)"
[ -s limited.txt ] || fail "capture past a file size limit kept nothing"
[ "$(tail -c 1 limited.txt | od -An -c | tr -d ' ')" = '\n' ] || fail "capture past a file size limit cut its last line"
grep -qv '^[0-9][0-9]*$' limited.txt && fail "capture past a file size limit wrote a line that is not a code"

# A signal ends a capture: the codes written so far end on a whole line.
# Job control, so that a background command keeps SIGINT.
set -m
whole_lines() {  # FILE WHAT
    [ -s "$1" ] || { fail "$2: nothing written"; return; }
    [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] || fail "$2: the last line is cut"
}
mkfifo fifo
for signal in TERM HUP INT; do
    for readAhead in 1 8; do
        what="capture ended by SIG$signal, read-ahead $readAhead"
        TZ4870_SIMULATE=clock=virtual "$cli" capture -n 100000000 --read-ahead $readAhead >codes.txt 2>/dev/null &
        pid=$!
        # Past the first batch written to the file.
        for _ in $(seq 500); do
            [ "$(stat -c %s codes.txt 2>/dev/null || echo 0)" -gt 70000 ] && break
            sleep 0.01
        done
        kill -$signal $pid
        wait $pid
        whole_lines codes.txt "$what, into a file"
        cat fifo >piped.txt &
        reader=$!
        TZ4870_SIMULATE=clock=virtual "$cli" capture -n 100000000 --read-ahead $readAhead >fifo 2>/dev/null &
        pid=$!
        for _ in $(seq 500); do
            [ "$(stat -c %s piped.txt 2>/dev/null || echo 0)" -gt 20000 ] && break
            sleep 0.01
        done
        kill -$signal $pid
        wait $pid $reader
        whole_lines piped.txt "$what, into a pipe"
    done
done
set +m

# "--" ends the options: the file may begin with "-".
for command in "stats" "analyze --period 1" "export -o x.csv --force" "plot -o x.png" "report -o x.pdf"; do
    set -- $command
    name=$1
    shift
    "$cli" "$name" "$@" -- -x.adc >/dev/null 2>err || fail "$name -- -x.adc: $(cat err)"
done
"$cli" linearity -- sine.adc >/dev/null 2>err || fail "linearity -- sine.adc: $(cat err)"
"$cli" sine -- sine.adc >/dev/null 2>err || fail "sine -- sine.adc: $(cat err)"
"$cli" stats -- --help >/dev/null 2>err
[ $? -eq 8 ] && grep -q '"--help": No such file' err || fail "stats -- --help took --help as an option: $(cat err)"
# stats takes several files as one record: both words after -- are files.
"$cli" stats -- noise.adc other.adc >/dev/null 2>err
[ $? -eq 8 ] && grep -q 'Cannot open "other.adc"' err || fail "stats with two files after --: $(cat err)"
"$cli" export noise.adc -o -- --force >/dev/null 2>err && [ -f ./-- ] || fail "export -o -- (a file named --): $(cat err)"

[ $failures -eq 0 ] || exit 1
echo ok
