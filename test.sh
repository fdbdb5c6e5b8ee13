#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${KESTRUNE_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
# Bounded fuzzing of the package reader, the graph controllers, the presets
# file reader, the archive readers and the image and font readers
# (KESTRUNE_FUZZ_SECONDS per target, 0 skips it);
# skipped when clang's libFuzzer is missing, fails on a crash.
"$root/scripts/fuzz.sh"
cd "$build"
ctest --output-on-failure --parallel "${KESTRUNE_JOBS:-$(nproc)}" "$@"
