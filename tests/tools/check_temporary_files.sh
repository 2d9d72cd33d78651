#!/bin/bash
# The temporary file an output is written through: never left behind by a
# signal that ends the command, and never the reason a legal name is refused.
set -u
cli=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
cd "$dir"

# A long record, so that the export is still writing when the signal comes.
{
    printf 'TZ48010C-2,101\r\nADC,4096,4.096,0.001,0.0\r\nChanID,0,0,CH0,0-4.096\r\n'
    printf '0,4.096,0.001,0.0,Volts\r\n3000000,1,    ,X\r\n'
    seq 3000000 | awk '{ printf "%d\r\n", 2000 + $1 % 97 }'
    printf 'END\r\n'
} >long.adc

set -m
for signal in INT TERM HUP; do
    "$cli" export long.adc -o "out_$signal.csv" 2>/dev/null &
    pid=$!
    for _ in $(seq 500); do
        compgen -G ".out_$signal.csv.$pid.*.tmp" >/dev/null && break
        sleep 0.01
    done
    compgen -G ".out_$signal.csv.$pid.*.tmp" >/dev/null || fail "SIG$signal: the export's temporary file never appeared"
    kill -$signal $pid
    wait $pid
    status=$?
    [ $status -gt 128 ] || fail "SIG$signal came too late: the export ended with $status"
    left=$(ls -A | grep -F "out_$signal")
    [ -z "$left" ] || fail "SIG$signal left: $left"
done
set +m

# Names up to the file system's limit, whose temporary names would be longer.
limit=$(getconf NAME_MAX .)
head -c 20000 long.adc >short.adc
printf 'END\r\n' >>short.adc
for length in $((limit - 12)) $((limit - 4)) $limit; do
    name=$(printf '%*s' $((length - 4)) '' | tr ' ' n).csv
    "$cli" export short.adc -o "$name" 2>err || fail "export to a name of $length bytes: $(cat err)"
    [ -s "$name" ] || fail "export to a name of $length bytes wrote nothing"
    "$cli" plot short.adc -o "${name%.csv}.png" 2>err || fail "plot to a name of $length bytes: $(cat err)"
    rm -f "$name" "${name%.csv}.png"
done
# A name of two-byte characters is shortened on a character's edge.
name=$(printf '%*s' $((limit / 2 - 2)) '' | sed 's/ /é/g').csv
"$cli" export short.adc -o "$name" 2>err || fail "export to a name of two-byte characters: $(cat err)"
left=$(ls -A | grep -v '^long.adc$\|^short.adc$\|^err$' | grep -vF "$name")
[ -z "$left" ] || fail "left behind: $left"

# One rule for a symbolic link given as output, for the files written
# through a temporary file as for the log: the file it names is written,
# created when missing, and the link stays a link.
echo old >real.csv
ln -s real.csv link.csv
ln -s missing.csv dangling.csv
for link in link.csv dangling.csv; do
    "$cli" export short.adc -o "$link" --force 2>err || fail "export through $link: $(cat err)"
    [ -L "$link" ] || fail "export replaced the link $link with a file"
done
grep -q '^index,' real.csv && grep -q '^index,' missing.csv || fail "the files the links name were not written"
echo old >real.adc
ln -s real.adc link.adc
ln -s missing.adc dangling.adc
for link in link.adc dangling.adc; do
    TZ4870_SIMULATE=1 "$cli" log -o "$link" --points 5 --period 0 --force >/dev/null 2>err || fail "log through $link: $(cat err)"
    [ -L "$link" ] || fail "log replaced the link $link with a file"
done
head -n 1 real.adc missing.adc | grep -c '^TZ48010C-2,101' | grep -qx 2 || fail "the logs the links name were not written"

[ $failures -eq 0 ] || exit 1
echo ok
