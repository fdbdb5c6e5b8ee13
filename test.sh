#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then
# fuzzes the readers of outside files: scripts/fuzz.sh replays every seed
# (which decides) and explores a fixed number of inputs (which is printed).
#
# Where clang and its libFuzzer runtime are installed (scripts/install-deps.sh
# installs them) this is one build, in build-check/: every source is compiled
# once by clang with AddressSanitizer, the product and fuzz targets also with
# libFuzzer's coverage instrumentation (the tests' own code unoptimised and
# without it, see tests/CMakeLists.txt), so the tests run under
# AddressSanitizer and LeakSanitizer and the fuzz targets link the very
# product objects the tests ran on (scripts/fuzz.sh, which fails when a seed
# crashes). Without them it is the plain build of scripts/build.sh in build/,
# without fuzzing.
# The benchmarks, which no test runs, are built by scripts/build.sh alone.
#
#   KESTRUNE_CHECK_BUILD_DIR  the one build (default build-check)
#   KESTRUNE_FUZZ_SECONDS     unset: the fuzzing of CI; 0 skips it; N explores
#                             each fuzz target for N seconds instead (see
#                             scripts/fuzz.sh for it and the other
#                             KESTRUNE_FUZZ_ variables); KESTRUNE_JOBS
#                             targets run at a time
#   KESTRUNE_JOBS             parallel jobs (default: all processors)
#   KESTRUNE_TEST_JOBS        tests run at a time (default: one more than
#                             KESTRUNE_JOBS: many tests spend part of their
#                             time waiting on the programs they start, on
#                             locks and on the disk, and the one more keeps
#                             the processors busy meanwhile)
# Arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
jobs="${KESTRUNE_JOBS:-$(nproc)}"
test_jobs="${KESTRUNE_TEST_JOBS:-$((jobs + 1))}"
"$root/scripts/install-deps.sh"
# Every file of the product is read and written through the file door.
"$root/scripts/check-file-door.sh"
# Every path becomes bytes, and bytes a path, through the door's own pair.
"$root/scripts/check-path-bytes.sh"
# The lowest layers name no layer above them.
"$root/scripts/check-layers.sh"
# Every mutable member of the layers read on several threads is a lock, an
# atomic or listed with the reason it is safe.
"$root/scripts/check-kept-state.sh"
# Every public read of a shared object is run on several threads at once,
# from the first use, by a row of its layer's table.
"$root/scripts/check-first-use-reads.sh"
# Every emitter is listed with the tests that meet it with the slot-edit
# tables, or as not yet met.
"$root/scripts/check-emitters.sh"
# Which sanitizer a build has is asked in one place.
"$root/scripts/check-sanitizer-macros.sh"
# Every edit of what an instance node is kept in step through is drawn by
# the instances' random tester.
"$root/scripts/check-instance-edits.sh"

if "$root/scripts/fuzz.sh" --probe; then
  build="${KESTRUNE_CHECK_BUILD_DIR:-$root/build-check}"
  KESTRUNE_FUZZ_BUILD_DIR="$build" "$root/scripts/fuzz.sh" --configure-all
  . "$root/scripts/ccache-env.sh"
  cmake --build "$build" --parallel "$jobs" >&2
  # Every leak and memory error fails the test it comes from.
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  (cd "$build" && ctest --output-on-failure --parallel "$test_jobs" "$@")
  KESTRUNE_FUZZ_BUILD_DIR="$build" "$root/scripts/fuzz.sh"
else
  build="${KESTRUNE_BUILD_DIR:-$root/build}"
  "$root/scripts/build.sh"
  echo "fuzz: skipped (clang's libFuzzer is not installed); tests without sanitizers"
  (cd "$build" && ctest --output-on-failure --parallel "$test_jobs" "$@")
fi
