#!/usr/bin/env bash
# Explores the stage's random tester of every authoring call
# (tests/platform/usd/UsdAuthoringGenerator.h) beyond the fixed seeds that
# ./test.sh runs: seeds from the first on, each for the given number of
# steps, until the time is up. Prints every seed that breaks a promise (a
# stage composing otherwise than a fresh one, a prim composed whole where
# the step does not reach or on the stepped road, the stepped road's nodes
# over their bound) with what broke, and the first step of a seed whose
# composition work went over its bound (which ends no seed), then the steps
# over that bound grouped by authoring call and road (how many, and the
# worst), then the seeds and steps explored; exit 1 when a seed failed.
#
# Usage: scripts/explore-usd-authoring.sh [seconds] [first-seed] [steps]
#   (defaults: 600 seconds, seed 1000, 400 steps)
#   KESTRUNE_BUILD_DIR   the build folder holding tests/platform/test_platform
#                        (default: build; scripts/build.sh builds it)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTRUNE_BUILD_DIR:-$root/build}"
seconds="${1:-600}"
first="${2:-1000}"
steps="${3:-400}"
for value in "$seconds" "$first" "$steps"; do
  if ! [[ "$value" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 [seconds] [first-seed] [steps] (whole numbers)" >&2
    exit 2
  fi
done
binary="$build/tests/platform/test_platform"
if [ ! -x "$binary" ]; then
  echo "$binary is not built (scripts/build.sh --target test_platform)" >&2
  exit 1
fi
output="$(mktemp)"
trap 'rm -f "$output"' EXIT
status=0
USD_AUTHORING_EXPLORE="$first:$seconds:$steps" "$binary" --gtest_filter='UsdAuthoringGeneratorTest.Explore' \
  > "$output" 2>&1 || status=$?
grep -E '^(failing seed|explored|seed [0-9]+ step|over the work bound)' "$output" || true
if [ "$status" -ne 0 ]; then
  grep -q '^explored' "$output" || cat "$output"
  exit 1
fi
