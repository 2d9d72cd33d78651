#!/bin/sh
# cpack -G DEB builds a package with the installed files and the library
# dependencies dpkg-shlibdeps reads off the programs.
# usage: check_deb.sh BUILD_DIR CPACK VERSION
set -eu
build=$1
cpack=$2
version=$3
for tool in dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "$tool not found (dpkg-dev)"; exit 77; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 \
  || { cat "$out/cpack.log" >&2; exit 1; }
deb=$(ls "$out"/*.deb)

fail() { echo "check_deb: $*" >&2; exit 1; }
[ "$(dpkg-deb -f "$deb" Package)" = tz4870 ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6widgets6 libqt6printsupport6 libqt6svg6 libudev1; do
  echo "$depends" | grep -q "\\b$library\\b" || fail "Depends lacks $library: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in ./usr/bin/tz4870 ./usr/bin/tz4870-cli ./usr/bin/hx814-sim \
            ./usr/share/applications/tz4870.desktop ./usr/share/icons/hicolor/scalable/apps/tz4870.svg \
            ./usr/lib/udev/rules.d/70-tz4870.rules ./usr/share/tz4870/manual/index.html \
            ./usr/share/mime/packages/tz4870.xml ./usr/share/doc/tz4870/copyright \
            ./usr/share/doc/tz4870/changelog.gz ./usr/share/doc/tz4870/README.md.gz ./usr/share/man/man1/tz4870.1.gz \
            ./usr/share/man/man1/tz4870-cli.1.gz ./usr/share/man/man1/hx814-sim.1.gz; do
  echo "$contents" | grep -qx "$file" || fail "$file is not in the package"
done
# The Python module, when it was built, with what it needs to import.
if [ -d "$build/python/tz4870" ]; then
  echo "$contents" | grep -qx './usr/lib/python3/dist-packages/tz4870/__init__.py' || fail "the Python module is not in the package"
  echo "$contents" | grep -q '^./usr/lib/python3/dist-packages/tz4870/_tz4870\..*\.so$' || fail "the Python extension is not in the package"
  for dependency in python3 python3-numpy; do
    echo "$depends" | grep -q "\b$dependency\b" || fail "Depends lacks $dependency: $depends"
  done
fi
if echo "$contents" | grep -E '\.(a|h)$|/include/'; then fail "build files in the package"; fi

# lintian: no errors (warnings and notes are the packaging tool's own style).
if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" >"$out/lintian.log" 2>&1 || true
  if grep '^E:' "$out/lintian.log"; then fail "lintian reports errors"; fi
  for tag in hardening-no-bindnow hardening-no-fortify-functions hardening-no-relro; do
    if grep ": $tag" "$out/lintian.log"; then fail "lintian: $tag"; fi
  done
else
  echo "check_deb: lintian not found: its errors are not checked"
fi

# Installed into a scratch root, imported as root would, removed and purged:
# nothing of the package may stay, compiled Python files included.
if [ "$(id -u)" -ne 0 ]; then
  echo "check_deb: not root: the install and remove in a scratch root are left out"
  exit 0
fi
root="$out/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
in_root() { dpkg --root="$root" --force-script-chrootless --force-depends --log=/dev/null "$@"; }
in_root -i "$deb" >"$out/dpkg.log" 2>&1 || { cat "$out/dpkg.log" >&2; fail "dpkg -i into a scratch root"; }
module="$root/usr/lib/python3/dist-packages/tz4870"
if [ -d "$module" ]; then
  compiled=$(find "$module" -name '*.pyc' | head -n 1)
  [ -n "$compiled" ] || fail "postinst compiled no Python file"
  PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c 'import tz4870; assert callable(tz4870.open)' \
    || fail "the installed module does not import"
fi
for step in -r -P; do
  in_root "$step" tz4870 >>"$out/dpkg.log" 2>&1 || { cat "$out/dpkg.log" >&2; fail "dpkg $step in a scratch root"; }
done
left=$(find "$root" -mindepth 1 -not -path "$root/var/lib/dpkg*" \( -type f -o -type l \) | head)
[ -z "$left" ] || fail "left after remove and purge: $left"
if [ -n "$(find "$root/usr" -depth -type d -name tz4870 2>/dev/null)" ]; then
  fail "folders left after purge: $(find "$root/usr" -type d -name tz4870)"
fi
