#!/usr/bin/env bash
# Runs the listener tables (the tests that scripts/emitters.txt names for
# the emitters it lists as met) under valgrind memcheck on the plain build:
# every test program that holds them, one at a time, each with a gtest
# filter of the table suites of those files (the parameterised suites, or
# every suite of a file that has none). Fails (exit 1) on any memcheck
# error or leak (memcheck's default kinds) and on a failing test.
# Slow (valgrind runs the tables some 30-50 times slower): not part of
# ./test.sh.
#
#   scripts/valgrind-listeners.sh [program...]   (default: every program)
#
# scripts/valgrind-listeners.supp holds the one suppression, of GoogleTest
# printing test parameters. Qt's regular expressions run uncompiled (QT_ENABLE_REGEXP_JIT=0): the
# code their compiler makes reads a subject in blocks of 16 bytes past its
# end, which memcheck reports as invalid reads in code it cannot name.
#
# Builds the programs it runs (KESTRUNE_JOBS, default 2); a program's log
# goes to build/valgrind/<program>.log.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRUNE_BUILD_DIR:-$root/build}"
cd "$root"
valgrind="${VALGRIND:-valgrind}"
command -v "$valgrind" >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

# The test files of the met emitters.
files="$(awk '!/^#/ && NF > 2 && $3 != "unmet" && $3 != "unmet:" && $3 != "keeps-none:" { for (i = 3; i <= NF; i++) print $i }' \
  scripts/emitters.txt | LC_ALL=C sort -u)"

# The program of a test file: tests/<layer>/... is test_<layer>, but for the
# layers whose folders are programs of their own (kestrune_tests DIR).
programOf() {
  local file="$1" layer sub
  layer="$(cut -d/ -f2 <<<"$file")"
  sub="$(cut -d/ -f3 <<<"$file")"
  case "$layer/$sub" in
    mvxdata/*) echo "test_mvxdata_$sub" ;;
    core/faults) echo "test_door_faults" ;;
    mvxdatacontrol/resources) [ "$(cut -d/ -f4 <<<"$file")" = icons ] && echo test_mvxdatacontrol_icons || echo test_mvxdatacontrol ;;
    *) echo "test_$layer" ;;
  esac
}

# The suites of a file's tables.
suitesOf() {
  local file="$1" suites
  suites="$( (grep -oE 'KESTRUNE_[A-Z_]*TABLE\(\s*\w+' "$file" | sed 's/.*(\s*//'
              grep -oE 'TEST_P\(\s*\w+' "$file" | sed 's/.*(\s*//') | LC_ALL=C sort -u)"
  if [ -z "$suites" ]; then
    suites="$(grep -oE '^TEST(_F)?\(\s*\w+' "$file" | sed 's/.*(\s*//' | LC_ALL=C sort -u)"
  fi
  echo "$suites"
}

declare -A filters
for file in $files; do
  program="$(programOf "$file")"
  for suite in $(suitesOf "$file"); do
    filters[$program]="${filters[$program]:+${filters[$program]}:}*$suite.*:*$suite/*"
  done
done

programs=("$@")
if [ "${#programs[@]}" = 0 ]; then
  mapfile -t programs < <(printf '%s\n' "${!filters[@]}" | LC_ALL=C sort)
fi

KESTRUNE_JOBS="${KESTRUNE_JOBS:-2}" scripts/build.sh --target "${programs[@]}"
mkdir -p "$build/valgrind"
status=0
for program in "${programs[@]}"; do
  filter="${filters[$program]:-}"
  if [ -z "$filter" ]; then
    echo "$program holds no listener table" >&2
    status=1
    continue
  fi
  binary="$(find "$build/tests" -type f -name "$program" -perm -u+x | head -n 1)"
  [ -n "$binary" ] || { echo "$program was not built" >&2; status=1; continue; }
  log="$build/valgrind/$program.log"
  start=$(date +%s)
  echo "== $program" >&2
  if (cd "$(dirname "$binary")" && QT_QPA_PLATFORM=offscreen QT_ENABLE_REGEXP_JIT=0 "$valgrind" --tool=memcheck --error-exitcode=1 \
        --leak-check=full --suppressions="$root/scripts/valgrind-listeners.supp" "$binary" --gtest_filter="$filter") >"$log" 2>&1; then
    result=clean
  else
    result=FAILED
    status=1
  fi
  summary="$(grep -E '^\[  PASSED  \]|^\[  FAILED  \]|ERROR SUMMARY' "$log" | tr '\n' ' ')"
  echo "$program: $result in $(($(date +%s) - start)) s: $summary" >&2
done
exit $status
