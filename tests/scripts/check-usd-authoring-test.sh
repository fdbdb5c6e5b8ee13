#!/usr/bin/env bash
# The check that the stage's random tester draws every authoring call of
# the USD stand-in (scripts/check-usd-authoring.sh): the tree passes; in a
# copy of it, a new public authoring call in a header (a member, a member
# of a new schema header, a free function) that no row names fails, naming
# it, and so do a row taken out of the table and a row naming no call, an
# operation listed as authoring nothing that no header declares and a
# header pattern listed as unread that matches no header. Getters, private
# and protected members, constructors and calls of unread headers are no
# authoring calls.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
check="$root/scripts/check-usd-authoring.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect <case> <exit code> [text the output must hold]...
expect() {
  local name="$1" code="$2"
  shift 2
  local got=0
  "$check" "$work/$name" > "$work/$name.out" 2>&1 || got=$?
  [ "$got" -eq "$code" ] || fail "$name: exit $got, expected $code; output: $(cat "$work/$name.out")"
  for text in "$@"; do
    grep -qF -- "$text" "$work/$name.out" || fail "$name: the output lacks '$text': $(cat "$work/$name.out")"
  done
}
fresh() {
  mkdir -p "$work/$1/platform" "$work/$1/tests/platform"
  cp -a "$root/platform/usd" "$work/$1/platform/usd"
  cp -a "$root/tests/platform/usd" "$work/$1/tests/platform/usd"
}
table() {
  echo "$work/$1/tests/platform/usd/UsdAuthoringGenerator.cpp"
}

# 1. The tree itself.
if ! "$check" "$root" > "$work/tree.out" 2>&1; then
  cat "$work/tree.out"
  fail "the tree has authoring calls the random tester does not draw"
fi

fresh copy
expect copy 0 "each in the random tester's table"

# A new member authoring, a new schema header's, and a free function.
fresh added
sed -i 's|    bool SetActive(bool active) const;|    bool SetActive(bool active) const;\n    bool SetHidden(bool hidden) const;|' \
  "$work/added/platform/usd/UsdPrim.h"
printf '%s\n' '#pragma once' 'namespace Ptv::Usd {' 'class UsdGeomCone : public UsdGeomGprim' '{' 'public:' \
  '    static UsdGeomCone Define(const TfWeakPtr<UsdStage>& stage, const SdfPath& path);' \
  '    UsdAttribute CreateHeightAttr(const VtValue& value = VtValue()) const;' \
  '    UsdAttribute GetHeightAttr() const;' 'private:' '    void SetUp();' '};' \
  'bool UsdGeomSetStageConeCount(const TfWeakPtr<UsdStage>& stage, int count);' '}' \
  > "$work/added/platform/usd/UsdGeomCone.h"
expect added 1 "UsdPrim::SetHidden: an authoring call" "UsdGeomCone::Define: an authoring call" \
  "UsdGeomCone::CreateHeightAttr: an authoring call" "UsdGeomSetStageConeCount: an authoring call"
grep -q "GetHeightAttr\|SetUp" "$work/added.out" && fail "added: a getter or a private member was taken for an authoring call"

# A row taken out, a row naming no call.
fresh rows
sed -i '/{"UsdPrim::SetInstanceable", /s/UsdPrim::SetInstanceable/UsdPrim::SetInstanceableLater/' "$(table rows)"
expect rows 1 "UsdPrim::SetInstanceable: an authoring call of platform/usd that the stage's random tester never draws" \
  "UsdPrim::SetInstanceableLater: a row of tests/platform/usd/UsdAuthoringGenerator.cpp naming no authoring call"

# Unread headers author nothing, whatever their members are called.
fresh unread
sed -i 's|^class GfCamera$|class GfCamera\n{\npublic:\n    void SetSomething(int);\n};\nclass GfCameraSpare|' \
  "$work/unread/platform/usd/GfCamera.h"
expect unread 0

# Lists that name nothing.
fresh stale
rm "$work/stale/platform/usd/UsdGeomBBoxCache.h" "$work/stale/platform/usd/UsdGeomBBoxCache.cpp"
sed -i '/AddChangeFollower/d' "$work/stale/platform/usd/SdfLayer.h"
expect stale 1 "UsdGeomBBoxCache.h: listed as unread" "SdfLayer::AddChangeFollower: listed as authoring nothing"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "check-usd-authoring: every case passed"
