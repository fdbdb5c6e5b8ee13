#!/usr/bin/env bash
# Explores the door's fault harness (tests/core/faults) past the seed CI
# runs: every operation of the file door struck at each of its steps
# (killed, a system call failing, the limit of open files reached, a
# failing call followed by a kill or a second failing call in what it takes
# back, its folder exchanged for a link for good or until a later step, a
# second thread or process started on its target), where the tests take every
# second step, for seeds from 2 on, in batches, until the seed count or the
# time is used up.
# Prints every seed that breaks a promise (rerun one with
# KESTRUNE_DOOR_FAULT_SEEDS=N build/tests/core/test_door_faults) and the
# number of struck runs; exits 1 when any seed broke one.
#
#   scripts/door-faults.sh [--seeds N | --minutes M] [--first S]
#   KESTRUNE_BUILD_DIR  the build holding test_door_faults (default build)
#   KESTRUNE_JOBS       batches run at a time (default 2)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRUNE_BUILD_DIR:-$root/build}"
jobs="${KESTRUNE_JOBS:-2}"
seeds=20
minutes=""
first=2
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) seeds="$2"; shift 2 ;;
    --minutes) minutes="$2"; seeds=""; shift 2 ;;
    --first) first="$2"; shift 2 ;;
    *) echo "usage: $0 [--seeds N | --minutes M] [--first S]" >&2; exit 2 ;;
  esac
done
program="$build/tests/core/test_door_faults"
[ -x "$program" ] || { echo "door-faults: build $program first (scripts/build.sh --target test_door_faults)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
deadline=""
[ -n "$minutes" ] && deadline=$(( $(date +%s) + minutes * 60 ))
batch=2
next="$first"
runs=0
broken=0
more() {
  if [ -n "$deadline" ]; then [ "$(date +%s)" -lt "$deadline" ]; else [ "$next" -lt $((first + seeds)) ]; fi
}
while more; do
  pids=()
  for ((j = 0; j < jobs && ${#pids[@]} < jobs; j++)); do
    more || break
    last=$((next + batch - 1))
    [ -z "$deadline" ] && [ "$last" -ge $((first + seeds)) ] && last=$((first + seeds - 1))
    KESTRUNE_DOOR_FAULT_STRIDE=1 KESTRUNE_DOOR_FAULT_SEEDS="$next-$last" "$program" > "$work/$next.log" 2>&1 &
    pids+=($!)
    next=$((last + 1))
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  for log in "$work"/*.log; do
    [ -f "$log" ] || continue
    n=$(sed -n 's/^door faults: seeds .*, \([0-9]*\) struck runs$/\1/p' "$log" | head -1)
    runs=$((runs + ${n:-0}))
    if grep -q 'broke a promise' "$log"; then
      grep 'broke a promise' "$log" | sort -u
      broken=1
    elif [ -z "$n" ]; then
      echo "door-faults: a batch ended without its count:" >&2
      tail -20 "$log" >&2
      exit 2
    fi
    rm -f "$log"
  done
done
echo "door-faults: seeds $first-$((next - 1)), $runs struck runs"
exit "$broken"
