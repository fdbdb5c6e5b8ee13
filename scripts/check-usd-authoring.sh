#!/usr/bin/env bash
# Every public authoring call of the USD stand-in (platform/usd/*.h) is
# drawn by the stage's random tester: this lists the public operations of
# the headers whose names author (Set..., Clear..., Create..., Add...,
# Remove..., Define, Override..., Insert..., Erase, Apply, Bind, Unbind...,
# Make..., Connect..., Disconnect..., Load, Unload, Edit..., Copy...,
# push_back, clear, applyAPI; free functions of those names after their
# Usd/UsdGeom/Sdf prefix too) and fails (exit 1), naming each, when one is
# in no row of the tester's table (tests/platform/usd/UsdAuthoringGenerator.cpp,
# rows of the form {"Class::Method", ...}); a row naming an operation the
# headers do not have fails as well.
#
#   scripts/check-usd-authoring.sh [root]     (default: this checkout)
#
# Headers of values, caches, registries and the library's internals author
# no scene description and are not read; each is listed below with the
# reason. A public operation of a read header that authors nothing despite
# its name is listed too, with its reason.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

python3 - "$root" <<'PYTHON'
import glob
import os
import re
import sys

root = sys.argv[1]

# Headers not read, by reason.
unread = {
    "values": ["Gf*.h", "Vt*.h", "SdfPath.h", "SdfListOp.h", "SdfLayerOffset.h", "SdfReference.h",
               "SdfPayload.h", "SdfAssetPath.h", "SdfTypes.h", "SdfValueTypeName.h", "UsdTimeCode.h",
               "GlfSimpleMaterial.h", "UsdShadeConnectionSourceInfo.h", "OrderedTokenSet.h"],
    "type, token, notice and pointer machinery": ["Tf*.h", "InternedReference.h", "TokenSetAccess.h",
                                                  "SdfChangeBlock.h", "UsdNotice.h", "BuiltinTypes.h"],
    "registries and caches of what is composed": ["Sdr*.h", "Ndr*.h", "UsdSchemaRegistry.h", "UsdGeomBBoxCache.h",
                                                  "ArResolver.h", "UsdPrimRange.h"],
    "tokens": ["*Tokens.h"],
    "library internals": ["SdfFieldKeys.h", "SdfSpecData.h", "UsdResolve.h", "UsdPrimCache.h",
                          "UsdArcDependencies.h", "UsdLayerStack.h", "UsdPrimEntry.h", "UsdPrimComposer.h",
                          "UsdPrimChildNames.h", "UsdPrimArcSteps.h", "UsdStackSteps.h", "UsdLoadRules.h",
                          "UsdCompositionWork.h", "UsdPrimFlags.h", "UsdArcList.h"],
}
# Operations of read headers that author nothing, by reason.
not_authoring = {
    "SdfLayer::AddChangeFollower": "the following of a layer's changes by the stages that use it",
    "SdfLayer::RemoveChangeFollower": "the following of a layer's changes by the stages that use it",
}

VERBS = re.compile(r"^(Set|Clear|Create|Add|Remove|Define|Override|Insert|Erase|Apply|Bind|Unbind|Make|Block|"
                   r"Connect(?!able)|Disconnect|Load|Unload|Edit|Copy|Reorder|Append|Delete|push_back$|clear$|applyAPI$)")
PREFIXES = re.compile(r"^(UsdGeom|UsdShade|UsdLux|UsdRender|Usd|Sdf)(?=[A-Z])")


def strip(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(\\.|[^'\\\n])*'", "''", text)
    text = re.sub(r"^\s*#[^\n]*", "", text, flags=re.M)
    return text


def authoring(name, free):
    if VERBS.match(name):
        return True
    return free and bool(PREFIXES.match(name)) and bool(VERBS.match(PREFIXES.sub("", name)))


def record(statement, scope, access, found):
    if access != "public":
        return
    s = " ".join(statement.split())
    if not s or "(" not in s or re.match(r"^(friend|using|typedef|static_assert|return)\b", s):
        return
    s = re.sub(r"^template\s*<[^>]*>\s*", "", s)
    m = re.search(r"([~A-Za-z_]\w*)\s*\(", s)
    if not m:
        return
    name = m.group(1)
    before = s[:m.start()].strip()
    if name.startswith("operator") or name.startswith("~") or not before or before.endswith("explicit") \
            or "=" in before:
        return
    if authoring(name, not scope):
        found.add("::".join(scope + [name]))


def walk(text, scope, access, found):
    statement = ""
    i = 0
    while i < len(text):
        c = text[i]
        if c == "{":
            depth, j = 1, i + 1
            while j < len(text) and depth:
                depth += {"{": 1, "}": -1}.get(text[j], 0)
                j += 1
            body = text[i + 1:j - 1]
            kinds = list(re.finditer(r"\b(class|struct|union|namespace|enum)\b\s*(?:class\s+)?([A-Za-z_]\w*)?",
                                     statement))
            kind = kinds[-1] if kinds and "(" not in statement[kinds[-1].start():] else None
            if kind and kind.group(1) in ("class", "struct") and kind.group(2):
                if access == "public":
                    walk(body, scope + [kind.group(2)], "private" if kind.group(1) == "class" else "public", found)
            elif kind and kind.group(1) == "namespace":
                walk(body, scope, "public", found)
            elif not kind:
                record(statement, scope, access, found)
            statement = ""
            i = j
            continue
        if c == ";":
            record(statement, scope, access, found)
            statement = ""
        elif c == ":" and re.search(r"\b(public|private|protected)\s*$", statement) and text[i + 1:i + 2] != ":":
            access = re.search(r"(public|private|protected)\s*$", statement).group(1)
            statement = ""
        else:
            statement += c
        i += 1


def matches(name, patterns):
    return any(glob.fnmatch.fnmatch(name, pattern) for pattern in patterns)


headers = sorted(glob.glob(os.path.join(root, "platform/usd/*.h")))
skipped = [pattern for patterns in unread.values() for pattern in patterns]
operations = set()
for path in headers:
    if matches(os.path.basename(path), skipped):
        continue
    with open(path, encoding="utf-8") as header:
        walk(strip(header.read()), [], "public", operations)
operations -= set(not_authoring)

table_path = os.path.join(root, "tests/platform/usd/UsdAuthoringGenerator.cpp")
with open(table_path, encoding="utf-8") as table:
    rows = set(re.findall(r'\{\s*"([A-Za-z_:]+)"\s*,\s*\d+\s*,', table.read()))

failures = []
for name in sorted(operations - rows):
    failures.append(f"{name}: an authoring call of platform/usd that the stage's random tester never draws "
                    f"(add a row to tests/platform/usd/UsdAuthoringGenerator.cpp)")
for name in sorted(rows - operations):
    failures.append(f"{name}: a row of tests/platform/usd/UsdAuthoringGenerator.cpp naming no authoring call of "
                    f"platform/usd")
for name in sorted(set(not_authoring)):
    owner, member = name.split("::")
    if not any(re.search(r"\b" + member + r"\s*\(", open(path, encoding="utf-8").read())
               for path in headers if os.path.basename(path) == owner + ".h"):
        failures.append(f"{name}: listed as authoring nothing in scripts/check-usd-authoring.sh, but no header "
                        f"declares it")
for reason, patterns in unread.items():
    for pattern in patterns:
        if not any(glob.fnmatch.fnmatch(os.path.basename(path), pattern) for path in headers):
            failures.append(f"{pattern}: listed as unread ({reason}) in scripts/check-usd-authoring.sh, but no "
                            f"header matches it")
for failure in failures:
    print(failure)
if failures:
    sys.exit(1)
print(f"check-usd-authoring: {len(operations)} authoring calls, each in the random tester's table")
PYTHON
