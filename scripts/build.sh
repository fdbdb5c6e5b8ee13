#!/usr/bin/env bash
# Configures (once) and builds the project incrementally into build/.
# Shared by run.sh and test.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRUNE_BUILD_DIR:-$root/build}"

# ccache: paths are hashed relative to the source folder so that a fresh
# clone elsewhere reuses the objects compiled before; the cache lives in the
# home folder.
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
jobs="${KESTRUNE_JOBS:-$(nproc)}"
cmake --build "$build" --parallel "$jobs" "$@" >&2
