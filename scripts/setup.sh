#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test tz4870.
# Does nothing when everything is present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libgl-dev libudev-dev libfftw3-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth poppler-utils
  desktop-file-utils dpkg-dev lintian groff-base help2man shared-mime-info
  libhdf5-dev python3-h5py
  pybind11-dev python3-dev python3-numpy python3-pytest python3-scipy
  libmosquitto-dev mosquitto mosquitto-clients openssl
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# Another install (an update running in the background, a second setup) holds
# the package manager's lock; wait for it rather than fail.
lock_wait=(-o DPkg::Lock::Timeout="${TZ4870_APT_LOCK_TIMEOUT:-600}")
$sudo apt-get "${lock_wait[@]}" update -qq
$sudo apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
