#!/usr/bin/env bash
# Explores the instances' random tester
# (tests/mvxdatacontrol/behavior/InstanceEditGenerator.h) beyond the fixed
# seeds that ./test.sh runs: seeds from the first on, each for the given
# number of steps, until the time is up. Prints every seed that breaks a
# promise (data a frame took back otherwise than before, an instance out of
# step with its graph, a controller otherwise than a whole or a fresh
# build) with what broke, then the seeds and steps explored; exit 1 when a
# seed failed.
#
# With --instructions it counts instead, under callgrind (as
# bench/instruction-ratios.sh does), the instructions of steps of each kind
# of edit on a state of N and of 10N outputs, inputs and links, per step
# after the first, and prints their ratio: a road falling back to a whole
# build shows as a ratio near 10 instead of near 1.
#
# With --mdl it explores the MDL graph instances' random tester
# (tests/mdldatacontrol/MDLInstanceEditGenerator.h) the same way, with
# --module the module graph instances' one
# (tests/moduledatacontrol/ModuleInstanceEditGenerator.h), with --callers
# the function callers' one (runFunctionEditSeed in
# tests/mvxdatacontrol/behavior/InstanceEditGenerator.h).
#
# Usage: scripts/explore-instance-edits.sh [--mdl|--module|--callers] [seconds] [first-seed] [steps]
#          (defaults: 600 seconds, seed 1000, 200 steps)
#        scripts/explore-instance-edits.sh --instructions [N] [steps]
#          (defaults: N 100, 20 steps)
#   KESTRUNE_BUILD_DIR   the build folder holding
#                        tests/mvxdatacontrol/test_mvxdatacontrol (with
#                        --mdl, tests/mdldatacontrol/test_mdldatacontrol;
#                        with --module, tests/moduledatacontrol/
#                        test_moduledatacontrol; default: build;
#                        scripts/build.sh builds it)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTRUNE_BUILD_DIR:-$root/build}"
program=mvxdatacontrol
explore=INSTANCE_EDITS_EXPLORE
test=InstanceEditGeneratorTest.Explore
if [ "${1:-}" = "--mdl" ]; then
  shift
  program=mdldatacontrol
  explore=MDL_INSTANCE_EDITS_EXPLORE
  test=MDLInstanceEditGeneratorTest.Explore
elif [ "${1:-}" = "--module" ]; then
  shift
  program=moduledatacontrol
  explore=MODULE_INSTANCE_EDITS_EXPLORE
  test=ModuleInstanceEditGeneratorTest.Explore
elif [ "${1:-}" = "--callers" ]; then
  shift
  explore=FUNCTION_EDITS_EXPLORE
  test=InstanceEditGeneratorTest.ExploreCallers
fi
binary="$build/tests/$program/test_$program"
if [ ! -x "$binary" ]; then
  echo "$binary is not built (scripts/build.sh --target test_$program)" >&2
  exit 1
fi
number() {
  for value in "$@"; do
    if ! [[ "$value" =~ ^[0-9]+$ ]]; then
      echo "usage: $0 [seconds] [first-seed] [steps] | --instructions [N] [steps] (whole numbers)" >&2
      exit 2
    fi
  done
}

if [ "${1:-}" = "--instructions" ] && [ "$test" != InstanceEditGeneratorTest.Explore ]; then
  echo "--instructions counts the compositing instances' steps only" >&2
  exit 2
fi
if [ "${1:-}" = "--instructions" ]; then
  size="${2:-100}"
  steps="${3:-20}"
  number "$size" "$steps"
  if ! command -v valgrind >/dev/null; then
    echo "valgrind is not installed: run scripts/install-deps.sh" >&2
    exit 1
  fi
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  # The instructions of the steps alone: those of a run of one step are
  # taken off. The first edit of a kind reads what the roads keep from then
  # on (the node's outputs by uid, the bridgings by identifier, the
  # description's outputs), once for the state, and what it read is freed
  # at the end: counted in the first step, it would show a linear road as a
  # whole build. A road that builds whole at each step still costs N a step.
  count() {
    # valgrind's own count of what it collected (as bench/instruction-ratios.sh
    # reads it): a reader that stops early would end the pipe's writer.
    INSTANCE_EDITS_STEPS="$1:$2:$3" valgrind --tool=callgrind --callgrind-out-file="$work/out" \
      --toggle-collect='InstanceEditTest::runEditSteps*' "$binary" --gtest_filter='InstanceEditGeneratorTest.Steps' \
      > /dev/null 2> "$work/err" || { cat "$work/err" >&2; return 1; }
    local collected
    collected="$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/err" | tail -1)"
    if [ -z "$collected" ]; then
      echo "callgrind printed no instruction count for $1 at $2" >&2
      return 1
    fi
    echo "$collected"
  }
  printf '%-44s %14s %14s %8s\n' "edit" "per step at N" "at 10N" "ratio"
  "$binary" --gtest_list_tests > /dev/null
  for operation in $(INSTANCE_EDITS_STEPS=list "$binary" --gtest_filter='InstanceEditGeneratorTest.Steps' 2>/dev/null \
                       | sed -n 's/^operation //p'); do
    small=$(( $(count "$operation" "$size" $((steps + 1))) - $(count "$operation" "$size" 1) ))
    large=$(( $(count "$operation" $((size * 10)) $((steps + 1))) - $(count "$operation" $((size * 10)) 1) ))
    awk -v o="$operation" -v s="$small" -v l="$large" -v n="$steps" \
      'BEGIN { printf "%-44s %14d %14d %8.2f\n", o, s / n, l / n, (s > 0 ? l / s : 0) }'
  done
  exit 0
fi

seconds="${1:-600}"
first="${2:-1000}"
steps="${3:-200}"
number "$seconds" "$first" "$steps"
output="$(mktemp)"
trap 'rm -f "$output"' EXIT
status=0
env "$explore=$first:$seconds:$steps" "$binary" --gtest_filter="$test" > "$output" 2>&1 || status=$?
grep -E '^(failing seed|explored|seed [0-9]+ step)' "$output" || true
if [ "$status" -ne 0 ]; then
  grep -q '^explored' "$output" || cat "$output"
  exit 1
fi
