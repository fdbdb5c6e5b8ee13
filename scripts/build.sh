#!/usr/bin/env bash
# Configures (once) and builds the project incrementally into build/.
# Shared by run.sh and test.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRUNE_BUILD_DIR:-$root/build}"

. "$root/scripts/ccache-env.sh"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
jobs="${KESTRUNE_JOBS:-$(nproc)}"
cmake --build "$build" --parallel "$jobs" "$@" >&2
