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
  imagemagick fonts-dejavu-core python3 valgrind locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Tests read and write numbers under a locale with a decimal comma.
if ! locale -a 2>/dev/null | grep -ix 'de_DE\.utf-\?8' >/dev/null; then
  echo "Generating the de_DE.UTF-8 locale" >&2
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
