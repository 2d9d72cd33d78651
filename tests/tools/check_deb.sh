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
