#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer (leaks included)
# and UndefinedBehaviorSanitizer, and runs every test; the first report ends
# the test it comes from, which then fails. Not part of CI (a second full
# build): run it after changes to ownership, lifetimes or casts.
#
# Usage: scripts/sanitize.sh [ctest arguments]
#   KESTRUNE_SANITIZE_BUILD_DIR  build folder (default build-asan beside build)
#   KESTRUNE_JOBS                parallel jobs (default: all cores)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRUNE_SANITIZE_BUILD_DIR:-$root/build-asan}"

"$root/scripts/install-deps.sh"
. "$root/scripts/ccache-env.sh"

flags="-O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRUNE_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >&2
fi
jobs="${KESTRUNE_JOBS:-$(nproc)}"
cmake --build "$build" --parallel "$jobs" >&2

cd "$build"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
ctest --output-on-failure --parallel "$jobs" "$@"
