#!/bin/sh
# cmake --install into a scratch prefix puts every file where a desktop and
# udev look for it, and the installed command line runs.
# usage: check_install.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "check_install: $*" >&2; exit 1; }
for program in tz4870 tz4870-cli hx814-sim; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing or not executable"
done
for file in share/tz4870/manual/index.html share/applications/tz4870.desktop \
            share/icons/hicolor/scalable/apps/tz4870.svg lib/udev/rules.d/70-tz4870.rules; do
  [ -s "$prefix/$file" ] || fail "$file is missing"
done
grep -qx 'Exec=tz4870' "$prefix/share/applications/tz4870.desktop" || fail "the desktop entry does not start tz4870"
grep -qx 'Icon=tz4870' "$prefix/share/applications/tz4870.desktop" || fail "the desktop entry names another icon"
grep -q '^SUBSYSTEM=="tty", ATTRS{idVendor}=="0403", TAG+="uaccess"$' "$prefix/lib/udev/rules.d/70-tz4870.rules" \
  || fail "the udev rule does not give the seat's user the controller's ports"
TZ4870_SIMULATE=1 "$prefix/bin/tz4870-cli" identify | grep -qx 'part: TZ48010C-2' \
  || fail "the installed tz4870-cli does not find the simulated controller"

# The Python module, where the system's python3 finds it, when it was built.
if [ -d "$build/python/tz4870" ]; then
  version=$(PYTHONPATH="$prefix/lib/python3/dist-packages" /usr/bin/python3 -c 'import tz4870; print(tz4870.__version__)') \
    || fail "the installed tz4870 module does not import"
  [ "$version" = "$("$prefix/bin/tz4870-cli" --version | cut -d' ' -f2)" ] || fail "the module's version is $version"
fi

# Everything above is checked; without the validator the entry itself is not.
command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate not found"; exit 77; }
desktop-file-validate "$prefix/share/applications/tz4870.desktop"
