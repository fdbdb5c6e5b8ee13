#!/usr/bin/env bash
# The check that which sanitizer a build has is asked in one place
# (scripts/check-sanitizer-macros.sh): the tree itself passes; a copy of the
# one place passes; a source elsewhere asking gcc's macro or clang's feature
# fails, naming file and line; a source asking the project's macros does not.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
check="$root/scripts/check-sanitizer-macros.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! "$check" "$root" > "$work/out" 2>&1; then
  cat "$work/out"
  fail "the tree asks the compiler which sanitizer it has outside core/Sanitizers.h"
fi

# expect <case> <exit code> <file> <line> [text the output must hold]: runs
# the check on a tree of core/Sanitizers.h and the file holding the line.
expect() {
  local name="$1" code="$2" file="$3" added="$4" text="${5:-}"
  rm -rf "$work/tree"
  mkdir -p "$work/tree/core" "$(dirname "$work/tree/$file")"
  cp "$root/core/Sanitizers.h" "$work/tree/core/"
  printf '%s\n' "$added" >> "$work/tree/$file"
  local got=0
  "$check" "$work/tree" > "$work/out" 2>&1 || got=$?
  if [ "$got" != "$code" ]; then
    cat "$work/out"
    fail "$name: exit $got, expected $code"
  elif [ -n "$text" ] && ! grep -qF "$text" "$work/out"; then
    cat "$work/out"
    fail "$name: the output does not name '$text'"
  fi
}

expect "gcc's address macro in a test" 1 tests/core/A.cpp '#if defined(__SANITIZE_ADDRESS__)' "tests/core/A.cpp:1:"
expect "gcc's thread macro in the product" 1 data/B.h '#ifdef __SANITIZE_THREAD__' "data/B.h:1:"
expect "clang's feature" 1 image/C.cpp '#if __has_feature( address_sanitizer )' "image/C.cpp:1:"
expect "the project's macro" 0 image/C.cpp '#if defined(KESTRUNE_ADDRESS_SANITIZER)'
expect "another feature" 0 image/C.cpp '#if __has_feature(cxx_rtti)'

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
