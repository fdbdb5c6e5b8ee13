#!/usr/bin/env bash
# The layers' check (scripts/check-layers.sh): the tree itself passes; in a
# tree of a file of its lowest layers, the core including from platform/ or
# a layer above, and platform/ including from a layer above the core, fail it,
# naming file and line; an include of the layer's own or an allowed folder,
# and a folder name in a comment, do not.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
check="$root/scripts/check-layers.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! "$check" "$root" > "$work/out" 2>&1; then
  cat "$work/out"
  fail "the tree's lowest layers include from layers above them"
fi

# expect <case> <exit code> <file> <line> [text the output must hold]: runs
# the check on a tree of the four folders, the file holding the tree's own
# first lines and the line.
expect() {
  local name="$1" code="$2" file="$3" added="$4" text="${5:-}"
  rm -rf "$work/tree"
  for folder in core platform image module; do
    mkdir -p "$work/tree/$folder"
  done
  mkdir -p "$(dirname "$work/tree/$file")"
  head -n 20 "$root/$file" > "$work/tree/$file"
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

expect "core including platform" 1 core/Log.cpp '#include "platform/DynamicLibrary.h"' \
  "core/Log.cpp:"
expect "core including a layer above" 1 core/Log.h '  #  include "module/Signal.h"' "core/Log.h:"
expect "platform including a layer above the core" 1 platform/usd/TfNotice.cpp '#include "module/Signal.h"' \
  "platform/usd/TfNotice.cpp:"
expect "core including its own and the image layer" 0 core/Log.cpp '#include "image/codecs/Nothing.h"'
expect "platform including the core" 0 platform/usd/TfNotice.cpp '#include "core/CallsUnderWay.h"'
expect "a folder named in a comment" 0 core/Log.cpp '// see platform/usd/TfNotice.h'

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
