#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Does nothing when all of them are present; runs `apt-get update` only when
# something is missing. When another install holds the package manager's
# lock (two set-ups started together on a fresh machine), it waits for it,
# KESTRUNE_APT_LOCK_WAIT seconds at most (default 300), saying so.
# Installing needs root: the super-user runs apt-get itself, another user
# through sudo; without either it names what is missing and exits with 1.
set -euo pipefail

packages=(
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins
  libtbb-dev libfreeimage-dev libraw-dev libjpeg62-turbo-dev libboost-dev libeigen3-dev
  lzma-dev liblzma-dev libstb-dev libarchive-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  cmake ninja-build ccache g++ 7zip libxml2-utils
  clang libclang-rt-14-dev lld
  imagemagick fonts-dejavu-core python3 valgrind locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

locale_missing=0
if ! locale -a 2>/dev/null | grep -ix 'de_DE\.utf-\?8' >/dev/null; then
  locale_missing=1
fi

# The command that runs the installers as root: none for the super-user,
# sudo for another user when it can run (without a password, or with a
# terminal to ask one on). Otherwise the script stops and says what to do.
sudo=""
need_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  if command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
    sudo="sudo"
    return 0
  fi
  {
    echo "install-deps: installing needs root or sudo, and neither is available to $(id -un)."
    if [ ${#missing[@]} -ne 0 ]; then
      echo "install-deps: missing Debian packages: ${missing[*]}"
      echo "install-deps: as root, run: apt-get update && apt-get install --no-install-recommends ${missing[*]}"
    fi
    if [ "$locale_missing" -eq 1 ]; then
      echo "install-deps: missing locale de_DE.UTF-8; as root, run: localedef -i de_DE -f UTF-8 de_DE.UTF-8"
    fi
  } >&2
  exit 1
}
if [ ${#missing[@]} -ne 0 ] || [ "$locale_missing" -eq 1 ]; then
  need_root
fi

lock_wait="${KESTRUNE_APT_LOCK_WAIT:-300}"

# `apt-get update` does not wait for the lists' lock: while it fails because
# another process holds a lock of the package manager, this says so once and
# runs it again every few seconds, until lock_wait seconds have passed (the
# output of an attempt that met a lock is not shown).
apt_update() {
  local deadline=$((SECONDS + lock_wait)) said=0 output status
  output="$(mktemp)"
  while true; do
    status=0
    $sudo apt-get update -q >"$output" 2>&1 || status=$?
    if [ "$status" -eq 0 ] ||
        ! grep -qE "Could not get lock|Unable to lock|Unable to acquire the dpkg frontend lock" "$output" ||
        [ "$SECONDS" -ge "$deadline" ]; then
      cat "$output"
      rm -f "$output"
      return "$status"
    fi
    if [ "$said" -eq 0 ]; then
      echo "install-deps: another install holds the package manager's lock; waiting for it (${lock_wait}s at most)" >&2
      said=1
    fi
    sleep 5
  done
}

# `apt-get install` waits for the dpkg lock itself (DPkg::Lock::Timeout); of
# the line it repeats every second while it waits, the first is shown.
apt_install() {
  $sudo apt-get -o DPkg::Lock::Timeout="$lock_wait" install "$@" 2>&1 |
    awk '!/^Waiting for cache lock/ || !waiting++ { print; fflush() }'
}

if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt_update
  apt_install -y -q --no-install-recommends "${missing[@]}"
fi

# Tests read and write numbers under a locale with a decimal comma.
if [ "$locale_missing" -eq 1 ]; then
  echo "Generating the de_DE.UTF-8 locale" >&2
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
