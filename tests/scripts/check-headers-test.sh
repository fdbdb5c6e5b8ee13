#!/usr/bin/env bash
# The check that every header compiles on its own (scripts/check-headers.sh):
# the tree passes; a header naming a type of another header it does not
# include fails, naming itself, as does one leaning on what the precompiled
# header includes when checked --full; a header that includes what it uses
# passes both ways.
#
#   tests/scripts/check-headers-test.sh <build folder>
#
# KESTRUNE_TEST_PART=i/n (as ctest sets it) checks the i-th share of the
# tree's headers (scripts/check-headers.sh --part); the headers made here
# are checked in the first share.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:?usage: check-headers-test.sh <build folder>}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

share=()
if [ -n "${KESTRUNE_TEST_PART:-}" ]; then
  share=(--part "$KESTRUNE_TEST_PART")
fi
if ! "$root/scripts/check-headers.sh" "${share[@]}" "$build" > "$work/out" 2>&1; then
  cat "$work/out"
  fail "a header of the tree does not compile on its own"
else
  tail -n 1 "$work/out"
fi
if [ -n "${KESTRUNE_TEST_PART:-}" ] && [ "${KESTRUNE_TEST_PART%%/*}" != 1 ]; then
  [ "$failures" -eq 0 ] || exit 1
  echo "check-headers: share $KESTRUNE_TEST_PART passes"
  exit 0
fi

cat > "$work/Defines.h" <<'H'
#pragma once
struct Defined { int value = 0; };
H
cat > "$work/Includes.h" <<'H'
#pragma once
#include <string>
#include "Defines.h"
inline std::string text(const Defined& d) { return std::to_string(d.value); }
H
cat > "$work/LeansOnAnother.h" <<'H'
#pragma once
inline int valueOf(const Defined& d) { return d.value; }
H
cat > "$work/LeansOnThePrecompiled.h" <<'H'
#pragma once
inline std::string twice(const std::string& s) { return s + s; }
H

# expect <pass|fail> <what must be in the output or empty> [--full] <header>
expect() {
  local want="$1" needle="$2"
  shift 2
  local got=pass
  "$root/scripts/check-headers.sh" "${@:1:$#-1}" "$build" "${@: -1}" > "$work/case" 2>&1 || got=fail
  if [ "$got" != "$want" ]; then
    cat "$work/case"
    fail "${*}: expected the check to $want"
  elif [ -n "$needle" ] && ! grep -qF "$needle" "$work/case"; then
    cat "$work/case"
    fail "${*}: the output does not name $needle"
  fi
}

expect pass "" "$work/Includes.h"
expect pass "" --full "$work/Includes.h"
expect fail "LeansOnAnother.h: does not compile on its own" "$work/LeansOnAnother.h"
expect pass "" "$work/LeansOnThePrecompiled.h"
expect fail "LeansOnThePrecompiled.h: does not compile on its own" --full "$work/LeansOnThePrecompiled.h"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "check-headers: all cases pass"
