#!/usr/bin/env bash
# Every recorded edit of what an instance node is kept in step through is
# drawn by a random tester of instances
# (tests/mvxdatacontrol/behavior/InstanceEditGenerator.cpp for compositing
# instances and function callers, tests/mdldatacontrol/MDLInstanceEditGenerator.cpp
# for the MDL graphs' instance nodes, tests/moduledatacontrol/ModuleInstanceEditGenerator.cpp
# for the module graphs' ones; the list edits they all draw are listed in
# `listEdits` of tests/support/InstanceEditDraws.h, and a table's list
# targets and rows are those its functions write and those of each function
# of the shared test support, tests/support/InstanceEditDraws.h and
# tests/support/CompositingInstanceEdits.h, that they call). The headers of
# this kind are found, not listed: every controller or synchronisation
# header of mvxdatacontrol, mdldatacontrol and moduledatacontrol whose class
# follows an item named by a path (its header or source resolves an object
# URL, or uses NamedObjectWatch or ReferenceArrivals). Each found must be
# covered below, or listed as not covered yet with its reason; the check
# fails on one that is neither. For each
# covered header, the members of the data it follows are listed below; the
# edits of a member are the public calls of its kind that take a
# ModificationContext (data/ContainerListBase.h for a list, data/Attribute.h
# for an attribute, data/ContainerUnionBase.h for a union), read from those
# headers, so that a new edit of a list, an attribute or a union is met too. Each such edit and the covered header's own public
# calls taking a ModificationContext must be a row of its table in the tester.
# The data controller's public calls taking a ModificationContext
# (mvxdatacontrol/data/DataController.h) are read too: each is listed below
# with the followed members it can change, and is then a row of the table of
# every covered header following one of them; or it edits a whole list and
# is drawn as a list edit of every followed list; or it is listed with its
# reason as touching no followed data. The check fails (exit 1), naming
# each, when one is not, when a row names no such edit, when a listed member
# is not a member of its class's header, when a listed call is gone or
# changes a member no covered header follows, or when a listed header is
# gone.
#
# A header's public calls are read as the compiler sees them: the macros it
# defines or takes from the project's headers it includes are expanded, an
# alias of ModificationContext is one, a nested class's access labels are
# its own, and a function the header declares outside any class is one of
# its calls. A name is drawn by one row whatever its overloads: one declared
# with more parameter lists than `overloads` lists for it (one, unless
# listed) fails until its row draws the new one and the count is listed.
#
#   scripts/check-instance-edits.sh [root]     (default: this checkout)
#
# Headers of the same kind the tester does not cover yet are printed as such.
#
# The frames an edit can run in are checked too: each member of `Frame` in
# tests/support/InstanceEditDraws.h must be in `everyFrame` (the frame
# tables) and in a table a step draws its frame from (`frames`, drawn from
# the seed's draws, or `failingFirstFrames`, drawn apart from them), both
# drawn by `drawStep`, and each tester's seed function must draw its steps
# through `drawStep` and run the first frame through `runFailingFirst`
# (itself or through a function of the shared test support).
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
# What a function's caller node (its synchronisation and its controller)
# follows: the called function's inputs and their identifiers and types,
# the function's identifier and type, the callers' links, the package
# holding the function, the nodes of the body holding the callers.
function_data = ["Function::paramInputs", "FuncNode::connections", "Package::content", "ParamInput::identifier",
                 "ParamInput::type", "Function::identifier", "Function::type", "FuncGraph::paramNodes"]
# What the MDL graphs' compositing-graph instances (their synchronisation
# and their node controller) follow: the compositing graph's outputs and
# inputs (their lists and attributes), the package holding it and its
# identifier, a value input's default value (which a parameter left at
# its default follows), the instance's path; the controller also the instance's
# bridgings (the input bridgings' local identifiers name its input
# connectors), its base parameters ("$uvw" is an input) and the links of
# the nodes.
mdl_compositing_data = ["Graph::graphOutputs", "Graph::paramInputs", "Package::content", "GraphOutput::identifier",
                        "ParamInput::identifier", "ParamInput::type", "ParamInput::isConnectable", "Graph::identifier",
                        "ParamInput::defaultValue", "MDLGraphNodeImplementationMVXInstance::path"]
mdl_compositing_controller_data = mdl_compositing_data + [
    "MDLGraphNodeImplementationMVXInstance::inputBridgings", "MDLGraphNodeImplementationMVXInstance::outputBridgings",
    "MDLGraphNodeImplementationMVXInstance::parameters",
    "InputBridging::localIdentifier", "MDLGraphNode::connections", "Connection::identifier", "Connection::connRef",
    "Connection::connRefOutput"]
# What an MDL graph's instance of another MDL graph follows: its arguments
# and its path, the instanced graph's nodes (its constants), their names
# and the graph's identifier, the package holding it.
mdl_graph_instance_data = ["MDLGraphNodeImplementationMDLGraphInstance::operands",
                           "MDLGraphNodeImplementationMDLGraphInstance::path", "MDLGraph::nodes", "MDLGraph::identifier",
                           "MDLOperandBase::name", "Package::content"]
# What a module graph's instance of a compositing graph follows: the
# graph's outputs and inputs (their lists and attributes), the package
# holding it and its identifier, the instance's path, its operands and
# their names, the links of the nodes. The controller of a node holding a
# compositing-graph instance: the graph its path names, and its outputs.
module_instance_data = ["Graph::graphOutputs", "Graph::paramInputs", "Package::content", "GraphOutput::identifier",
                        "ParamInput::identifier", "ParamInput::type", "ParamInput::isConnectable", "Graph::identifier",
                        "MDLGraphNodeImplementationMDLInstance::mdlPath", "MDLGraphNodeImplementationMDLInstance::operands",
                        "MDLOperandBase::name", "MDLGraphNode::connections", "Connection::identifier",
                        "Connection::connRef", "Connection::connRefOutput"]
module_compositing_controller_data = ["Package::content", "Graph::identifier", "Graph::graphOutputs",
                                      "GraphOutput::identifier", "MDLGraphNodeImplementationMVXInstance::path"]
# Each table of a tester: its file, the function listing its list targets
# (each drawing every list edit of `listEdits` in the shared draws) and the
# function holding its other rows; the shared test support whose functions
# a tester's call.
mvx_tester = "tests/mvxdatacontrol/behavior/InstanceEditGenerator.cpp"
mdl_tester = "tests/mdldatacontrol/MDLInstanceEditGenerator.cpp"
module_tester = "tests/moduledatacontrol/ModuleInstanceEditGenerator.cpp"
shared_draws = "tests/support/InstanceEditDraws.h"
shared_support = [shared_draws, "tests/support/CompositingInstanceEdits.h"]
tables = {
    "instances": (mvx_tester, "listTargets", "operations"),
    "callers": (mvx_tester, "functionListTargets", "functionOperations"),
    "mdl": (mdl_tester, "mdlListTargets", "mdlOperations"),
    "module": (module_tester, "moduleListTargets", "moduleOperations"),
}
# Each table's seed function, which draws its steps and their frames.
seed_functions = {
    "instances": "EditRun runEditSeed(",
    "callers": "EditRun runFunctionEditSeed(",
    "mdl": "TestSupport::SeedRun runEditSeed(",
    "module": "TestSupport::SeedRun runEditSeed(",
}
covered = {
    "mvxdatacontrol/behavior/SyncCompInstance.h": {
        "data": followed_data,
        "table": "instances",
    },
    "mvxdatacontrol/graph/CompInstanceNodeController.h": {
        "data": followed_data,
        "table": "instances",
    },
    "mvxdatacontrol/behavior/SyncFunctionInstance.h": {
        "data": function_data,
        "table": "callers",
    },
    "mvxdatacontrol/graph/FuncNodeController.h": {
        "data": function_data,
        "table": "callers",
    },
    "mdldatacontrol/SyncMDLMvxInstance.h": {
        "data": mdl_compositing_data,
        "table": "mdl",
    },
    "mdldatacontrol/MDLGraphNodeControllerMVXGraphInstance.h": {
        "data": mdl_compositing_controller_data,
        "table": "mdl",
    },
    "mdldatacontrol/MDLGraphNodeControllerMDLGraphInstance.h": {
        "data": mdl_graph_instance_data,
        "table": "mdl",
    },
    "moduledatacontrol/SyncModuleMVXInstance.h": {
        "data": module_instance_data,
        "table": "module",
    },
    "moduledatacontrol/ModuleNodeControllerMVXInstance.h": {
        "data": module_compositing_controller_data,
        "table": "module",
    },
}
# The data controller's calls taking a context, by the followed members
# each can change: a row of the table of each covered header following one.
data_controller = "mvxdatacontrol/data/DataController.h"
package_item = ["Package::content"]
controller_edits = {
    "setConstantValue": ["ParamInput::defaultValue"],
    "createCompFilterNode": ["Graph::compNodes"],
    "createInputNode": ["Graph::compNodes"],
    "createCompOutputBridge": ["Graph::compNodes"],
    "createInstanceNode": ["Graph::compNodes"],
    "createFunctionNode": ["FuncGraph::paramNodes"],
    "createFuncInstanceNode": ["FuncGraph::paramNodes"],
    "createGraphOutput": ["Graph::graphOutputs"],
    "createParamInput": ["Graph::paramInputs", "Function::paramInputs"],
    "createGraph": package_item,
    "createFunction": package_item,
    "createGroup": package_item,
    "createResource": package_item,
    "createLinkedResource": package_item,
    "createEmbeddedResource": package_item,
    "addWithUniqueIdentifier": package_item,
    "removeBoxesInContext": ["Package::content", "Graph::compNodes"],
}
# Its calls editing any list they are given, whole: list edits of every
# followed list (rows `<list>.<call>` of the shared draws' `listEdits`).
controller_list_calls = ["clearList"]
# Its calls taking a context that change no followed data, by reason.
controller_untouched = {
    "createParameter": "a parameter of a node's settings, which no instance follows",
    "createRootOutput": "a root output of a graph's root settings, which no instance follows",
    "createUsage": "a usage (colour-space hint) of an output or an input, which no instance follows",
    "setUsages": "the usages (colour-space hints) of an output or an input, which no instance follows",
    "createPreset": "a preset of a graph, which no instance follows",
    "createPresetInput": "an input of a graph's preset, which no instance follows",
    "createGuiObject": "a GUI object (a frame or a comment) of a graph",
    "createFxMapGraph": "an FX-map graph inside a filter node",
    "createFxMapNode": "an FX-map node inside a filter node",
    "duplicateFxMapNode": "an FX-map node inside a filter node",
    "createPackage": "a package of the packages list, with a uid of its own that no instance's path names",
    "createOption": "an option of a package or of a node",
    "createFloatOption": "an option of a package or of a node",
    "createParamsArray": "a parameter array of a node",
    "createParamsArrayCell": "a cell of a node's parameter array",
}
# Public calls of covered headers that take a context and edit nothing a
# user asks for, by reason.
not_edits = {
    "SyncCompInstance::attach": "the data notifier's call when an instance enters the live tree",
    "SyncCompInstance::offered": "the data notifier's call when an object enters the live tree",
    "SyncFunctionInstance::attach": "the data notifier's call when a caller enters the live tree",
    "SyncFunctionInstance::offered": "the data notifier's call when an object enters the live tree",
    "FuncNodeController::onInputConnectionAdded": "the graph controller's call when a link comes",
    "FuncNodeController::onInputConnectionRemoved": "the graph controller's call when a link goes",
    "FuncNodeController::updateInputConnectionInfo": "the type spreading's call along a link",
    "FuncNodeController::onConnectedOutputTypeChanged": "the type spreading's call along a link",
    "FuncNodeController::propagateOutputType": "the type spreading's call along a link",
    "SyncMDLMvxInstance::setup": "the host's call when it starts keeping an instance in step",
    "SyncMDLMvxInstance::addCommonParameters": "fills in the base parameters of a new instance",
    "SyncModuleMVXInstance::attach": "the host's call when it starts keeping an instance in step",
}
# Headers of the kind found that the tester does not cover yet, by reason.
not_covered = {
    "mvxdatacontrol/resources/UVSetMaterialMapEntryController.h": "a material map entry, no instance",
}
# Headers found that follow no named item themselves.
not_followers = {
    "mvxdatacontrol/data/DataController.h": "makes the edits; its calls taking a context are read above",
    "moduledatacontrol/ModuleGraphController.h": "waits by the arrivals for its own graph, by the object, to "
                                                 "come back into the tree; names no item by a path",
}


def strip(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"^\s*#[^\n]*", "", text, flags=re.M)
    return text


# The calls taking a context declared with several parameter lists, by how
# many: the row of the name draws each (the list's `erase` takes one
# position or a range). Any other name has one.
overloads = {"ContainerListBase::erase": 2}
overload_failures = set()
failures = []
# Words that open a parenthesis without naming a function.
not_function_names = {"void", "bool", "char", "int", "unsigned", "signed", "short", "long", "float", "double",
                      "auto", "const", "decltype", "noexcept", "alignas", "alignof", "sizeof", "static_assert",
                      "requires", "explicit", "return", "if", "for", "while", "switch", "throw", "new", "delete"}


def matching(text, at, opening, closing):
    """The position after the bracket closing the one at `at`."""
    depth = 0
    for i in range(at, len(text)):
        if text[i] == opening:
            depth += 1
        elif text[i] == closing:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def project_text(path, seen=None):
    """The header's text with the macros it defines or takes from the
    project's headers it includes expanded (a function made by a macro is a
    function of the class), its comments and preprocessor lines gone, and
    the names it or those headers give a ModificationContext by an alias."""
    seen = set() if seen is None else seen
    seen.add(os.path.realpath(path))
    raw = re.sub(r"\\\n", " ", open(path, encoding="utf-8").read())
    raw = re.sub(r"/\*.*?\*/", " ", raw, flags=re.S)
    raw = re.sub(r"//[^\n]*", "", raw)
    macros, aliases = {}, set()
    for include in re.findall(r'^\s*#\s*include\s+"([^"]+)"', raw, flags=re.M):
        included = os.path.join(root, include)
        if os.path.exists(included) and os.path.realpath(included) not in seen:
            _, more_macros, more_aliases = project_text(included, seen)
            macros.update(more_macros)
            aliases |= more_aliases
    for m in re.finditer(r"^[ \t]*#[ \t]*define[ \t]+(\w+)(\(([^)]*)\))?[ \t]*([^\n]*)", raw, flags=re.M):
        params = [p.strip() for p in m.group(3).split(",") if p.strip()] if m.group(2) is not None else None
        macros[m.group(1)] = (params, m.group(4))
    text = re.sub(r"^[ \t]*#[^\n]*", "", raw, flags=re.M)
    for _ in range(8):
        changed = False
        for name, (params, body) in macros.items():
            out, at = [], 0
            for use in re.finditer(r"\b" + name + r"\b", text):
                if use.start() < at:
                    continue
                if params is None:
                    out += [text[at:use.start()], body]
                    at = use.end()
                    continue
                opening = re.match(r"\s*\(", text[use.end():])
                if not opening:
                    continue
                first = use.end() + opening.end() - 1
                last = matching(text, first, "(", ")")
                arguments, depth, current = [], 0, ""
                for c in text[first + 1:last - 1]:
                    if c == "," and depth == 0:
                        arguments.append(current.strip())
                        current = ""
                        continue
                    depth += {"(": 1, "[": 1, "{": 1, ")": -1, "]": -1, "}": -1}.get(c, 0)
                    current += c
                arguments.append(current.strip())
                expansion = body
                for index, param in enumerate(params):
                    if param == "...":
                        param, argument = "__VA_ARGS__", ", ".join(arguments[index:])
                    else:
                        argument = arguments[index] if index < len(arguments) else ""
                    expansion = re.sub(r"#\s*" + param + r"\b", lambda _: '"' + argument + '"', expansion)
                    expansion = re.sub(r"\b" + param + r"\b", lambda _: argument, expansion)
                out += [text[at:use.start()], re.sub(r"\s*##\s*", "", expansion)]
                at = last
            if out:
                text = "".join(out) + text[at:]
                changed = True
        if not changed:
            break
    for _ in range(4):
        context = r"\b(?:ModificationContext" + "".join("|" + a for a in sorted(aliases)) + r")\b"
        found = set(re.findall(r"\busing\s+(\w+)\s*=[^;]*" + context, text))
        found |= set(re.findall(r"\btypedef\s[^;]*" + context + r"[^;]*?\b(\w+)\s*;", text))
        if found <= aliases:
            break
        aliases |= found
    return text, macros, aliases


def flat(text):
    """The text with each brace block but those of namespaces (and extern
    blocks) emptied: what is left is declared at the level of the text."""
    out, at = [], 0
    for opening in re.finditer(r"\{", text):
        if opening.start() < at:
            continue
        head = text[at:opening.start()]
        if re.search(r"(\bnamespace\b[\w:\s]*|\bextern\s*\"[^\"]*\"\s*)$", head):
            out.append(text[at:opening.end()])
            at = opening.end()
            continue
        out.append(head + "{}")
        at = matching(text, opening.start(), "{", "}")
    return "".join(out) + text[at:]


def context_calls(text, context):
    """(name, parameters) of each function declared in the text taking a
    ModificationContext (or an alias of it)."""
    calls = []
    for call in re.finditer(r"(~?[A-Za-z_]\w*)\s*\(", text):
        name = call.group(1)
        if name in not_function_names or name.startswith("operator"):
            continue
        first = call.end() - 1
        parameters = text[first + 1:matching(text, first, "(", ")") - 1]
        if re.search(context, parameters):
            calls.append((name, " ".join(parameters.split())))
    return calls


def public_context_declarations(path, cls):
    """(name, parameters) of each public member function of the class taking
    a ModificationContext, and of each function the header declares outside
    any class taking one: every overload, the class's own level only (a
    nested class's access labels are its own)."""
    text, _, aliases = project_text(path)
    context = r"\b(?:ModificationContext" + "".join("|" + a for a in sorted(aliases)) + r")\b"
    m = re.search(r"\b(class|struct)\s+" + cls + r"\b[^;{]*\{", text)
    if not m:
        return []
    body = flat(text[m.end():matching(text, m.end() - 1, "{", "}") - 1])
    calls = []
    access = "public" if m.group(1) == "struct" else "private"
    label = r"(\b(?:public|private|protected)(?:\s+Q_SLOTS)?\s*:(?!:)|\bQ_SIGNALS\s*:)"
    for piece in re.split(label, body):
        found = re.match(r"(public|private|protected|Q_SIGNALS)", piece)
        if found and re.fullmatch(label, piece):
            access = found.group(1)
            continue
        if access == "public":
            calls += context_calls(piece, context)
    calls += context_calls(flat(text), context)
    return calls


def signature(parameters):
    """The parameters' types: default values and parameter names left out."""
    kept, depth, current = [], 0, ""
    for c in parameters + ",":
        if c == "," and depth == 0:
            kept.append(re.sub(r"\s*=.*$", "", current.strip(), flags=re.S))
            current = ""
            continue
        depth += {"(": 1, "<": 1, "[": 1, "{": 1, ")": -1, ">": -1, "]": -1, "}": -1}.get(c, 0)
        current += c
    return ",".join(re.sub(r"\s*\b[A-Za-z_]\w*$", "", p) if re.search(r"[\w>&*]\s+[A-Za-z_]\w*$", p) else p
                    for p in kept)


def public_context_calls(path, cls):
    """Names of the class's public member functions taking a ModificationContext;
    a name declared with more parameter lists than `overloads` lists for it
    (one, unless listed) fails: a row draws every overload of its name."""
    declarations = public_context_declarations(path, cls)
    for name in sorted({name for name, _ in declarations}):
        kinds = {signature(parameters) for other, parameters in declarations if other == name}
        listed = overloads.get(f"{cls}::{name}", 1)
        if len(kinds) != listed and f"{cls}::{name}" not in overload_failures:
            overload_failures.add(f"{cls}::{name}")
            failures.append(f"{cls}::{name}: {len(kinds)} public overload(s) taking a context in "
                            f"{os.path.relpath(path, root)}, {listed} listed in `overloads` of "
                            f"scripts/check-instance-edits.sh (the row of the name draws each: draw the new one "
                            f"and list their count)")
    return {name for name, _ in declarations}


list_edits = public_context_calls(os.path.join(root, "data/ContainerListBase.h"), "ContainerListBase")
attribute_edits = public_context_calls(os.path.join(root, "data/Attribute.h"), "Attribute")
union_edits = public_context_calls(os.path.join(root, "data/ContainerUnionBase.h"), "ContainerUnionBase")
controller_calls = public_context_calls(os.path.join(root, data_controller), "DataController")
if not controller_calls:
    failures.append(f"{data_controller}: no call taking a ModificationContext found")
for name in sorted(controller_calls - set(controller_edits) - set(controller_list_calls) - set(controller_untouched)):
    failures.append(f"DataController::{name}: a call of {data_controller} taking a context that is neither listed "
                    f"with the followed members it changes nor as touching no followed data in "
                    f"scripts/check-instance-edits.sh")
for name in sorted((set(controller_edits) | set(controller_list_calls) | set(controller_untouched)) - controller_calls):
    failures.append(f"DataController::{name}: listed in scripts/check-instance-edits.sh, but {data_controller} "
                    f"declares no such public call taking a context")
list_edits |= {name for name in controller_list_calls if name in controller_calls}
if not list_edits or not attribute_edits or not union_edits:
    failures.append("data/ContainerListBase.h, data/Attribute.h or data/ContainerUnionBase.h: no edit taking a "
                    "ModificationContext found")


def is_union(kind):
    """Whether the member's type is a union: a class of the content headers derived from ContainerUnion."""
    name = kind.split("::")[-1].strip()
    for folder in ("mvxdata/content", "mdldata/content"):
        path = os.path.join(root, folder, name + ".h")
        if os.path.exists(path) and re.search(r"\bclass\s+" + name + r"\s*:\s*public\s+(?:[\w:]+::)?ContainerUnion\b",
                                              strip(open(path, encoding="utf-8").read())):
            return True
    return "ContainerUnion" in kind

operations = set()
table_operations = {}
for header, follows in covered.items():
    wanted = table_operations.setdefault(follows["table"], set())
    path = os.path.join(root, header)
    if not os.path.exists(path):
        failures.append(f"{header}: listed as covered in scripts/check-instance-edits.sh, but it is gone")
        continue
    cls = os.path.splitext(os.path.basename(header))[0]
    for name in public_context_calls(path, cls):
        if f"{cls}::{name}" not in not_edits:
            operations.add(f"{cls}::{name}")
            wanted.add(f"{cls}::{name}")
    for member in follows["data"]:
        owner, field = member.split("::")
        declared = None
        # The class's header, then the headers of the classes it derives from.
        while owner and not declared:
            contents = [os.path.join(root, folder, owner + ".h") for folder in ("mvxdata/content", "mdldata/content")]
            text = "".join(strip(open(c, encoding="utf-8").read()) for c in contents if os.path.exists(c))
            body = re.search(r"\bclass\s+" + owner + r"\b([^;{]*)\{", text)
            declared = re.search(r"^\s*([^;\n]*?)\s+" + field + r"\s*;", text, flags=re.M)
            base = re.search(r":\s*public\s+([\w:]+)", body.group(1)) if body else None
            owner = base.group(1).split("::")[-1] if base and not declared else None
        if not declared:
            failures.append(f"{member}: followed by {header} in scripts/check-instance-edits.sh, but "
                            f"the header of {member.split('::')[0]} (mvxdata/content, mdldata/content) has no such member")
            continue
        kind = declared.group(1)
        edits = attribute_edits if "Attribute" in kind else union_edits if is_union(kind) else list_edits
        for edit in edits:
            operations.add(f"{member}.{edit}")
            wanted.add(f"{member}.{edit}")
    for name, members in controller_edits.items():
        if name in controller_calls and set(members) & set(follows["data"]):
            operations.add(f"DataController::{name}")
            wanted.add(f"DataController::{name}")
all_followed = {member for follows in covered.values() for member in follows["data"]}
for name, members in sorted(controller_edits.items()):
    for member in members:
        if member not in all_followed:
            failures.append(f"DataController::{name}: listed as changing {member} in scripts/check-instance-edits.sh, "
                            f"which no covered header follows (list the call as touching no followed data)")

def section(path, start, end):
    full = os.path.join(root, path)
    text = open(full, encoding="utf-8").read() if os.path.exists(full) else ""
    begin = text.find(start)
    return text[begin:text.find(end, begin)] if begin >= 0 else ""


# The functions of the shared test support, by name: their bodies.
shared_functions = {}
for path in shared_support:
    full = os.path.join(root, path)
    text = strip(open(full, encoding="utf-8").read()) if os.path.exists(full) else ""
    for definition in re.finditer(r"^[^\n;{}()]*?\b(\w+)\(([^;{}]*?)\)\s*\n\{", text, flags=re.M):
        end = text.find("\n}\n", definition.end())
        shared_functions.setdefault(definition.group(1), "")
        shared_functions[definition.group(1)] += text[definition.end():end if end >= 0 else len(text)]


def with_shared(body):
    """The body and those of the shared functions it calls (and they call)."""
    bodies, seen, todo = [body], set(), [body]
    while todo:
        text = todo.pop()
        for name, shared in shared_functions.items():
            if name not in seen and re.search(r"\b" + name + r"\s*(<[^;(){}]*>)?\s*\(", text):
                seen.add(name)
                bodies.append(shared)
                todo.append(shared)
    return "\n".join(bodies)


edits = re.findall(r'\{"([A-Za-z_]+)", \[', section(shared_draws, "listEdits()\n{", "\n}\n"))
if not edits:
    failures.append(f"{shared_draws}: no list edit in `listEdits`")
for name, (table_path, targets_function, rows_function) in tables.items():
    targets = re.findall(r'\{"([A-Za-z_]+::[A-Za-z_]+)",',
                         with_shared(section(table_path, f"& {targets_function}()\n{{", "\n}\n")))
    rows = {f"{target}.{edit}" for target in targets for edit in edits}
    rows.update(re.findall(r'rows\.push_back\(\{"([A-Za-z_:.]+)"',
                           with_shared(section(table_path, f"& {rows_function}()\n{{", "\n}\n"))))
    if not rows:
        failures.append(f"{name}: no table {targets_function}/{rows_function} in {table_path}")
    wanted = table_operations.get(name, set())
    for operation in sorted(wanted - rows):
        failures.append(f"{operation}: an edit an instance is kept in step through that the {name} table of the "
                        f"random tester never draws (add a row to {table_path})")
    for operation in sorted(rows - wanted):
        failures.append(f"{operation}: a row of the {name} table of {table_path} naming no edit of a covered header")

# The frames: each in the frame tables and in a table the steps draw from.
draws_text = strip(open(os.path.join(root, shared_draws), encoding="utf-8").read())


def frames_of(pattern):
    found = re.search(pattern + r"\s*\{([^}]*)\}", draws_text)
    return re.findall(r"Frame::(\w+)", found.group(1)) if found else None


enum = re.search(r"enum class Frame\s*\{([^}]*)\}", draws_text)
members = re.findall(r"\w+", enum.group(1)) if enum else []
if not members:
    failures.append(f"{shared_draws}: no `enum class Frame`")
frame_tables = {name: frames_of(r"constexpr Frame " + name + r"\[\]\s*=") for name in
                ("everyFrame", "frames", "failingFirstFrames")}
for name, listed in frame_tables.items():
    if listed is None:
        failures.append(f"{shared_draws}: no frame table `{name}`")
draw_step = section(shared_draws, "Step<World> drawStep(", "\n}\n")
for name in ("frames", "failingFirstFrames"):
    if not re.search(r"\b" + name + r"\[", draw_step):
        failures.append(f"{shared_draws}: `drawStep` draws no frame of `{name}`")
for member in members:
    if member not in (frame_tables["everyFrame"] or []):
        failures.append(f"Frame::{member}: a frame of {shared_draws} that `everyFrame` (the frame tables) leaves out")
    if member not in (frame_tables["frames"] or []) + (frame_tables["failingFirstFrames"] or []):
        failures.append(f"Frame::{member}: a frame of {shared_draws} that no random tester draws (add it to "
                        f"`frames` or `failingFirstFrames`)")
for name, (table_path, _, _) in tables.items():
    body = with_shared(section(table_path, seed_functions[name], "\n}\n"))
    for call in ("drawStep", "runFailingFirst"):
        if not body or not re.search(r"\b" + call + r"\s*(<[^;(){}]*>)?\s*\(", body):
            failures.append(f"{name}: the seed function `{seed_functions[name].split()[-1][:-1]}` of {table_path} "
                            f"does not call `{call}` of {shared_draws} (its steps miss frames)")

# The headers of the kind, found.
found = set()
for folder in ("mvxdatacontrol", "mdldatacontrol", "moduledatacontrol"):
    for directory, _, files in os.walk(os.path.join(root, folder)):
        for file in files:
            if not file.endswith(".h") or not ("Controller" in file or file.startswith("Sync")):
                continue
            header = os.path.join(directory, file)
            texts = [open(header, encoding="utf-8").read()]
            source = header[:-2] + ".cpp"
            if os.path.exists(source):
                texts.append(open(source, encoding="utf-8").read())
            if any(re.search(r"getBoxesFromUrl|NamedObjectWatch|ReferenceArrivals", strip(text)) for text in texts):
                found.add(os.path.relpath(header, root))
for header in sorted(found - set(covered) - set(not_covered) - set(not_followers)):
    failures.append(f"{header}: follows an item named by a path, but is neither covered by the random tester nor "
                    f"listed as not covered yet in scripts/check-instance-edits.sh")
for header in sorted((set(not_covered) | set(not_followers)) - found):
    failures.append(f"{header}: listed in scripts/check-instance-edits.sh, but no longer found among the headers "
                    f"that follow an item named by a path")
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
for header, reason in sorted(not_covered.items()):
    print(f"check-instance-edits: {header} is not covered by a random tester yet ({reason})")
print(f"check-instance-edits: {len(operations)} edits of {len(covered)} headers, each in the random tester's table; "
      f"{len(members)} frames, each drawn by every tester")
PYTHON
