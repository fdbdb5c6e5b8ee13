#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Does nothing when all of them are present; runs `apt-get update` only when
# something is missing.
set -euo pipefail

packages=(
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins
  libtbb-dev libfreeimage-dev libboost-dev libeigen3-dev
  lzma-dev liblzma-dev libstb-dev libarchive-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  cmake ninja-build ccache g++ 7zip libxml2-utils
  clang libclang-rt-14-dev
  imagemagick fonts-dejavu-core python3 valgrind
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
