#!/usr/bin/env bash
# Every recorded edit of what an instance node is kept in step through is
# drawn by the instances' random tester
# (tests/mvxdatacontrol/behavior/InstanceEditGenerator.cpp). For each
# covered header, the members of the data it follows are listed below; the
# edits of a member are the public calls of its kind that take a
# ModificationContext (data/ContainerListBase.h for a list, data/Attribute.h
# for an attribute), read from those headers, so that a new edit of a list
# or an attribute is met too. Each such edit, the covered header's own public
# calls taking a ModificationContext and the data controller's calls listed
# below must be a row of the tester's table; the check fails (exit 1), naming
# each, when one is not, when a row names no such edit, when a listed member
# is not a member of its class's header, or when a listed header is gone.
#
#   scripts/check-instance-edits.sh [root]     (default: this checkout)
#
# Headers of the same kind the tester does not cover yet are printed as such.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

python3 - "$root" <<'PYTHON'
import os
import re
import sys

root = sys.argv[1]

# What the instance's synchronisation and its node controller follow: the
# instanced graph's outputs and inputs (their lists and attributes), the
# graph of the instance nodes and its nodes' links, the package holding the
# instanced graph.
followed_data = ["Graph::graphOutputs", "Graph::paramInputs", "Graph::compNodes", "CompNode::connections",
                 "Package::content", "GraphOutput::identifier", "GraphOutput::channels", "ParamInput::identifier",
                 "ParamInput::type", "ParamInput::isConnectable", "Connection::identifier", "Connection::connRef",
                 "Connection::connRefOutput"]
covered = {
    "mvxdatacontrol/behavior/SyncCompInstance.h": {
        "data": followed_data,
        "calls": [],
    },
    "mvxdatacontrol/graph/CompInstanceNodeController.h": {
        "data": followed_data,
        "calls": ["DataController::createInstanceNode", "DataController::createGraphOutput"],
    },
}
# Public calls of covered headers that take a context and edit nothing a
# user asks for, by reason.
not_edits = {
    "SyncCompInstance::attach": "the data notifier's call when an instance enters the live tree",
    "SyncCompInstance::offered": "the data notifier's call when an object enters the live tree",
}
# Headers of the same kind not covered yet.
not_covered = ["mvxdatacontrol/behavior/SyncFunctionInstance.h", "mdldatacontrol/SyncMDLMvxInstance.h",
               "mdldatacontrol/MDLGraphNodeControllerMVXGraphInstance.h"]


def strip(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"^\s*#[^\n]*", "", text, flags=re.M)
    return text


def public_context_calls(path, cls):
    """Names of the class's public member functions taking a ModificationContext."""
    text = strip(open(path, encoding="utf-8").read())
    m = re.search(r"\bclass\s+" + cls + r"\b[^;{]*\{", text)
    if not m:
        return set()
    depth, i, start = 1, m.end(), m.end()
    while depth and i < len(text):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    body = text[start:i - 1]
    names = set()
    access = "private"
    for piece in re.split(r"(\b(?:public|private|protected)\s*:(?!:))", body):
        label = re.match(r"(public|private|protected)\s*:", piece)
        if label:
            access = label.group(1)
            continue
        if access != "public":
            continue
        for call in re.finditer(r"([A-Za-z_]\w*)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)", piece):
            if "ModificationContext" in call.group(2) and not call.group(1).startswith("operator"):
                names.add(call.group(1))
    return names


failures = []
list_edits = public_context_calls(os.path.join(root, "data/ContainerListBase.h"), "ContainerListBase")
attribute_edits = public_context_calls(os.path.join(root, "data/Attribute.h"), "Attribute")
if not list_edits or not attribute_edits:
    failures.append("data/ContainerListBase.h or data/Attribute.h: no edit taking a ModificationContext found")

operations = set()
for header, follows in covered.items():
    path = os.path.join(root, header)
    if not os.path.exists(path):
        failures.append(f"{header}: listed as covered in scripts/check-instance-edits.sh, but it is gone")
        continue
    cls = os.path.splitext(os.path.basename(header))[0]
    for name in public_context_calls(path, cls):
        if f"{cls}::{name}" not in not_edits:
            operations.add(f"{cls}::{name}")
    for member in follows["data"]:
        owner, field = member.split("::")
        declared = None
        # The class's header, then the headers of the classes it derives from.
        while owner and not declared:
            content = os.path.join(root, "mvxdata/content", owner + ".h")
            text = strip(open(content, encoding="utf-8").read()) if os.path.exists(content) else ""
            body = re.search(r"\bclass\s+" + owner + r"\b([^;{]*)\{", text)
            declared = re.search(r"^\s*([^;\n]*?)\s+" + field + r"\s*;", text, flags=re.M)
            base = re.search(r":\s*public\s+(\w+)", body.group(1)) if body else None
            owner = base.group(1) if base and not declared else None
        if not declared:
            failures.append(f"{member}: followed by {header} in scripts/check-instance-edits.sh, but "
                            f"mvxdata/content/{owner}.h has no such member")
            continue
        kind = declared.group(1)
        edits = attribute_edits if "Attribute" in kind else list_edits
        for edit in edits:
            operations.add(f"{member}.{edit}")
    operations.update(follows["calls"])

table_path = os.path.join(root, "tests/mvxdatacontrol/behavior/InstanceEditGenerator.cpp")
table = open(table_path, encoding="utf-8").read()
def section(start, end):
    begin = table.find(start)
    return table[begin:table.find(end, begin)] if begin >= 0 else ""


targets = re.findall(r'\{"([A-Za-z_]+::[A-Za-z_]+)",', section("listTargets()\n{", "\n}\n"))
edits = re.findall(r'\{"([A-Za-z_]+)", \[', section("listEdits()\n{", "\n}\n"))
rows = {f"{target}.{edit}" for target in targets for edit in edits}
rows.update(re.findall(r'rows\.push_back\(\{"([A-Za-z_:.]+)"', table))

for name in sorted(operations - rows):
    failures.append(f"{name}: an edit an instance is kept in step through that the instances' random tester "
                    f"never draws (add a row to tests/mvxdatacontrol/behavior/InstanceEditGenerator.cpp)")
for name in sorted(rows - operations):
    failures.append(f"{name}: a row of tests/mvxdatacontrol/behavior/InstanceEditGenerator.cpp naming no edit "
                    f"of a covered header")
for name in sorted(not_edits):
    owner, member = name.split("::")
    headers = [h for h in covered if os.path.basename(h) == owner + ".h"]
    if not any(member in public_context_calls(os.path.join(root, h), owner) for h in headers):
        failures.append(f"{name}: listed as no edit in scripts/check-instance-edits.sh, but no covered header "
                        f"declares it")
for failure in failures:
    print(failure)
if failures:
    sys.exit(1)
for header in not_covered:
    print(f"check-instance-edits: {header} is not covered by a random tester yet")
print(f"check-instance-edits: {len(operations)} edits of {len(covered)} headers, each in the random tester's table")
PYTHON
