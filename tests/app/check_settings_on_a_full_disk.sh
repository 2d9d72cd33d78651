#!/bin/bash
# The window's own files near a full disk: the preferences and window.ini
# are each written whole or not at all, and what could not be saved is said.
# Needs a small file system of its own (a tmpfs, so root); 77 without.
set -u
app=$(realpath "$1")
dir=$(mktemp -d)
mount -t tmpfs -o size=512k tmpfs "$dir" 2>/dev/null || { rmdir "$dir"; echo "no tmpfs can be mounted"; exit 77; }
trap 'umount "$dir"; rmdir "$dir"' EXIT
folder="$dir/VRL/tz4870"
run() {  # the window started and ended by SIGTERM at once, as a service manager ends it
    APPDATA="$dir" QT_QPA_PLATFORM=offscreen TZ4870_SIMULATE='fault=nodevice' "$app" 2>"$dir/err" &
    local pid=$!
    # Once the window catches SIGTERM (bit 15 of SigCgt), which it does
    # before it reads or writes anything.
    for _ in $(seq 1000); do
        local caught
        caught=$(awk '/^SigCgt:/ { print $2 }' /proc/$pid/status 2>/dev/null)
        [ -n "$caught" ] && [ "$(readlink /proc/$pid/exe)" = "$app" ] && (( 0x$caught & (1 << 14) )) && break
        sleep 0.01
    done
    kill -TERM $pid
    wait $pid
}
run || { echo "FAIL: the first run ended with $?"; cat "$dir/err"; exit 1; }
[ -s "$folder/user_preferences.txt" ] && [ -s "$folder/window.ini" ] || { echo "FAIL: nothing saved"; exit 1; }
mkdir "$dir/kept" && cp "$folder/user_preferences.txt" "$folder/window.ini" "$dir/kept/"
dd if=/dev/zero of="$dir/filler" bs=4k 2>/dev/null
run || { echo "FAIL: the run on a full disk ended with $?"; cat "$dir/err"; exit 1; }
failures=0
for file in user_preferences.txt window.ini; do
    cmp -s "$folder/$file" "$dir/kept/$file" || { echo "FAIL: $file changed on a full disk"; failures=1; }
done
grep -q "^tz4870: The preferences could not be saved to \"$folder/user_preferences.txt\"\.$" "$dir/err" ||
    { echo "FAIL: the preferences' failure not said: $(cat "$dir/err")"; failures=1; }
grep -q "^tz4870: The window's size and panels could not be saved to \"$folder/window.ini\": " "$dir/err" ||
    { echo "FAIL: window.ini's failure not said: $(cat "$dir/err")"; failures=1; }
left=$(ls -A "$folder" | grep -v '^user_preferences.txt$\|^window.ini$')
[ -z "$left" ] || { echo "FAIL: left in the folder: $left"; failures=1; }
[ $failures -eq 0 ] || exit 1
echo ok
