#!/usr/bin/env bash
# The check of `mutable` members (scripts/check-kept-state.sh): the tree
# passes; in a copy of it, a new mutable member that is no lock or atomic
# fails, naming file, line and member (in any layer, its declaration on one
# line or two), a listed member that went fails, and a mutex, an atomic or a
# lambda's `mutable` passes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! "$root/scripts/check-kept-state.sh" "$root" > "$work/out" 2>&1; then
  cat "$work/out"
  fail "the tree has a mutable member that is neither a lock, an atomic nor listed"
fi

mkdir "$work/pristine"
for folder in core data mvxdata mvxdatacontrol module moduledatacontrol mdldata mdldatacontrol iray scene image \
  colormanagement archive platform scripts; do
  cp -a "$root/$folder" "$work/pristine/"
done

expect() {
  local name="$1" code="$2"
  shift 2
  local got=0
  "$work/$name/scripts/check-kept-state.sh" "$work/$name" > "$work/$name.out" 2>&1 || got=$?
  [ "$got" -eq "$code" ] || fail "$name: exit $got, expected $code; output: $(cat "$work/$name.out")"
  for text in "$@"; do
    grep -qF -- "$text" "$work/$name.out" || fail "$name: the output lacks '$text': $(cat "$work/$name.out")"
  done
}
fresh() {
  cp -a "$work/pristine" "$work/$1"
}

fresh copy
expect copy 0

fresh cache
header="$work/cache/iray/types/TypeMgr.h"
printf 'struct Kept\n{\n    mutable std::vector<int> m_cache;\n};\n' >> "$header"
line="$(($(wc -l < "$header") - 1))"
expect cache 1 "iray/types/TypeMgr.h:$line: mutable member 'm_cache'"

# In a layer below the renderer's too, and over two lines.
fresh lower
header="$work/lower/data/Vec.h"
printf 'struct Kept\n{\n    mutable std::unordered_map<int,\n                       int> m_split;\n};\n' >> "$header"
line="$(($(wc -l < "$header") - 2))"
expect lower 1 "data/Vec.h:$line: mutable member 'm_split'"

fresh gone
sed -i 's/^\(\s*\)mutable \(GlobalTransformCache m_caches\)/\1\2/' "$work/gone/scene/entities/LocationComponent.h"
expect gone 1 "scene/entities/LocationComponent.h has no mutable member 'm_caches'"

fresh locks
printf 'struct Locked\n{\n    mutable std::mutex m_mutex;\n    mutable std::atomic<int> m_count{0};\n    void f() { [n = 0]() mutable { ++n; }(); }\n};\n' \
  >> "$work/locks/module/Type.h"
expect locks 0

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "check-kept-state: all cases hold"
