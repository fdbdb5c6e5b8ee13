#!/usr/bin/env bash
# Explores schedules of runs that meet beyond the seeds the tests play (see
# tests/app/DrawnSchedulesTest.cpp): plays seeds from FIRST on, in batches,
# for SECONDS (default 3600), and prints every seed whose schedule breaks a
# promise, with the schedule and what broke (replay one with
# KESTRUNE_SCHEDULE_SEEDS=<seed>:1 KESTRUNE_SCHEDULE_VERBOSE=1 and the
# test's filter). Exits 1 when one did.
#
# Usage: scripts/explore-schedules.sh [SECONDS] [FIRST]
#   KESTRUNE_BUILD_DIR  the build whose test_app plays them (default build)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRUNE_BUILD_DIR:-$root/build}"
seconds="${1:-3600}"
seed="${2:-1000}"
batch=20
end=$((SECONDS + seconds))
played=0
broken=0
while [ "$SECONDS" -lt "$end" ]; do
  # A batch stops at its first broken promise: the seeds after it are played
  # by the next batch.
  output="$(KESTRUNE_SCHEDULE_SEEDS="$seed:$batch" "$build/tests/app/test_app" \
    --gtest_filter='DrawnSchedules.EveryPromiseHolds' 2>&1)"
  status=$?
  line="$(printf '%s\n' "$output" | grep -m1 '^broken promise: ')"
  if [ "$status" -ne 0 ] && [ -z "$line" ]; then
    printf '%s\n' "$output" | tail -n 20
    echo "test_app failed at seeds $seed:$batch without naming a schedule" >&2
    exit 2
  fi
  if [ -n "$line" ]; then
    printf '%s\n' "$line"
    # What broke, without the traces that repeat the schedule.
    printf '%s\n' "$output" | grep -A6 ': Failure$' | grep -v -e '^Google Test trace:' -e ': seed [0-9]*: \[' \
      | sed 's/^/    /'
    broken=$((broken + 1))
    failed="$(printf '%s\n' "$line" | sed -n 's/^broken promise: seed \([0-9]*\):.*/\1/p')"
    played=$((played + failed - seed + 1))
    seed=$((failed + 1))
  else
    played=$((played + batch))
    seed=$((seed + batch))
  fi
done
echo "schedules played: $played, broken: $broken (next seed: $seed)"
[ "$broken" -eq 0 ]
