#!/usr/bin/env bash
# The check that every header compiles on its own (scripts/check-headers.sh):
# the tree passes; a header naming a type of another header it does not
# include fails, naming itself, as does one leaning on what the precompiled
# header includes when checked --full; a header that includes what it uses
# passes both ways. A header that uses a signal without including its
# header fails although other headers are checked with the signals
# precompiled, as does one that includes a part of the signals' headers and
# uses another; one that reaches them through a header of the project
# passes.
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
cat > "$work/LeansOnSignals.h" <<'H'
#pragma once
inline void fire(boost::signals2::signal<void()>& s) { s(); }
H
cat > "$work/IncludesTheConnectionOnly.h" <<'H'
#pragma once
#include <boost/signals2/connection.hpp>
inline void fire(boost::signals2::signal<void()>& s) { s(); }
H
cat > "$work/ReachesSignals.h" <<'H'
#pragma once
#include "core/LazySignal.h"
inline void fire(boost::signals2::signal<void()>& s) { s(); }
H

# expect <pass|fail> <what must be in the output or empty> [--full] <header>...
expect() {
  local want="$1" needle="$2"
  shift 2
  local options=()
  while [ "${1:-}" = --full ]; do
    options+=("$1")
    shift
  done
  local got=pass
  "$root/scripts/check-headers.sh" "${options[@]}" "$build" "$@" > "$work/case" 2>&1 || got=fail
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
expect fail "LeansOnSignals.h: does not compile on its own" "$work/LeansOnSignals.h" "$work/ReachesSignals.h"
expect fail "IncludesTheConnectionOnly.h: does not compile on its own" "$work/IncludesTheConnectionOnly.h" "$work/ReachesSignals.h"
expect pass "" "$work/ReachesSignals.h"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "check-headers: all cases pass"
