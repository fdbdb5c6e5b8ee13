#!/usr/bin/env bash
# The check that the instances' random tester draws every edit of what an
# instance is kept in step through (scripts/check-instance-edits.sh): the
# tree passes; in a copy of it, a new edit of a list, a new edit of an
# attribute, of a union, a new public edit of a covered header and a row
# taken out fail, naming what is missing, and so do a row naming no edit, a followed member
# its class does not have and a call listed as no edit that no header
# declares; the same for the MDL and the module instances' tables, whose
# rows and list targets written once in the shared test support count for
# each table that calls them, and only for those. Private calls and calls
# taking no context are no edits. A public edit hidden from a plain reading (after a nested
# class's access labels, with a default value of nested parentheses,
# through an alias of the context, made by a macro, declared outside the
# class, a new overload) fails too. A new header that follows an item named
# by a path fails until it is covered or listed, and so does a listed one
# that is gone. A frame left out of the frame tables or of the tables the
# steps draw from fails, and so does a tester that no longer runs a step's
# first frame. A new call of the data controller taking a context fails
# until it is listed (with what it changes, or as touching no followed
# data), and so does a listed one gone; its rows are asked of the tables
# following what it changes, and only of those.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
check="$root/scripts/check-instance-edits.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect <case> <exit code> [text the output must hold]...
expect() {
  expect_with "$check" "$@"
}
# expect_with <check script> <case> <exit code> [text the output must hold]...
expect_with() {
  local script="$1" name="$2" code="$3"
  shift 3
  local got=0
  "$script" "$work/$name" > "$work/$name.out" 2>&1 || got=$?
  [ "$got" -eq "$code" ] || fail "$name: exit $got, expected $code; output: $(cat "$work/$name.out")"
  for text in "$@"; do
    grep -qF -- "$text" "$work/$name.out" || fail "$name: the output lacks '$text': $(cat "$work/$name.out")"
  done
}
fresh() {
  mkdir -p "$work/$1/tests/mvxdatacontrol" "$work/$1/tests/mdldatacontrol" "$work/$1/tests/support" \
    "$work/$1/mvxdata" "$work/$1/mdldata"
  cp -a "$root/data" "$work/$1/data"
  cp -a "$root/mvxdata/content" "$work/$1/mvxdata/content"
  cp -a "$root/mdldata/content" "$work/$1/mdldata/content"
  cp -a "$root/mvxdatacontrol" "$root/mdldatacontrol" "$root/moduledatacontrol" "$work/$1/"
  cp -a "$root/tests/mvxdatacontrol/behavior" "$work/$1/tests/mvxdatacontrol/behavior"
  cp -a "$root/tests/mdldatacontrol/MDLInstanceEditGenerator.cpp" "$work/$1/tests/mdldatacontrol/"
  mkdir -p "$work/$1/tests/moduledatacontrol"
  cp -a "$root/tests/moduledatacontrol/ModuleInstanceEditGenerator.cpp" "$work/$1/tests/moduledatacontrol/"
  cp -a "$root/tests/support/InstanceEditDraws.h" "$root/tests/support/CompositingInstanceEdits.h" \
    "$work/$1/tests/support/"
  cp -a "$check" "$work/$1/check.sh"
}
table() {
  echo "$work/$1/tests/mvxdatacontrol/behavior/InstanceEditGenerator.cpp"
}

# 1. The tree itself.
if ! "$check" "$root" > "$work/tree.out" 2>&1; then
  cat "$work/tree.out"
  fail "the tree has edits the instances' random tester does not draw"
fi

fresh copy
expect copy 0 "each in the random tester's table"

# A new edit of lists, of attributes and of a covered header; a private
# call and a call without a context are none.
fresh added
sed -i 's|    void clear(ModificationContext& context);|    void clear(ModificationContext\& context);\n    void swap(ModificationContext\& context, std::size_t a, std::size_t b);\n    void peek(std::size_t index) const;|' \
  "$work/added/data/ContainerListBase.h"
sed -i 's|    void setValue(ModificationContext& context, const T& value);|    void setValue(ModificationContext\& context, const T\& value);\n    void reset(ModificationContext\& context);|' \
  "$work/added/data/Attribute.h"
sed -i 's|    SyncCompInstance();|    SyncCompInstance();\n    void retarget(Ptv::Data::ModificationContext\& context, const std::string\& path);|' \
  "$work/added/mvxdatacontrol/behavior/SyncCompInstance.h"
sed -i 's|    void resynchronize();|    void resynchronize();\n    void rebuild(Ptv::Data::ModificationContext\& context);|' \
  "$work/added/mvxdatacontrol/behavior/SyncCompInstance.h"
expect added 1 "Graph::graphOutputs.swap: an edit" "Package::content.swap: an edit" \
  "GraphOutput::identifier.reset: an edit" "SyncCompInstance::retarget: an edit"
grep -q "peek\|rebuild" "$work/added.out" && fail "added: a call without a context or a private call was taken for an edit"

# A public edit hidden from a plain reading: declared after a nested class
# with access labels of its own, with a default value holding nested
# parentheses, through an alias of the context, made by a macro (of the
# header or of a project header it includes), declared outside the class,
# or a new overload of a call listed as no edit; each fails, named.
fresh hidden
sync="$work/hidden/mvxdatacontrol/behavior/SyncCompInstance.h"
sed -i 's|^class SyncCompInstance |#define SYNC_EDIT(name, ...) void name(__VA_ARGS__);\nclass SyncCompInstance |' "$sync"
sed -i 's|    SyncCompInstance();|    SyncCompInstance();\n    struct Options\n    {\n    private:\n        int level = 0;\n    };\n    void retarget(Ptv::Data::ModificationContext\& context);\n    void rename(Ptv::Data::ModificationContext\& context, std::string name = std::string(std::size_t(2), '"'"'x'"'"'));\n    using Context = Ptv::Data::ModificationContext;\n    void relink(Context\& context);\n    SYNC_EDIT(reorder, Ptv::Data::ModificationContext\& context, int offset)\n    SYNC_EDIT(peek, int offset)\n    EDIT_OF_INCLUDED(retype)\n    void attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context, bool again);|' "$sync"
printf '#pragma once\n#define EDIT_OF_INCLUDED(name) \\\n    void name(Ptv::Data::ModificationContext& context);\n' > "$work/hidden/data/EditMacros.h"
sed -i 's|^#pragma once|#pragma once\n#include "data/EditMacros.h"|' "$sync"
printf '\nnamespace Ptv::MVXDataControl::Behavior {\nvoid retargetAll(Ptv::Data::ModificationContext& context);\n}\n' >> "$sync"
expect hidden 1 "SyncCompInstance::retarget: an edit" "SyncCompInstance::rename: an edit" "SyncCompInstance::relink: an edit" \
  "SyncCompInstance::reorder: an edit" "SyncCompInstance::retype: an edit" "SyncCompInstance::retargetAll: an edit" \
  "SyncCompInstance::attach: 2 public overload(s) taking a context"
grep -q "SyncCompInstance::attach: listed as no edit" "$work/hidden.out" && fail "hidden: a nested class's access label hid the calls after it"
grep -q "SyncCompInstance::level\|Options\|SyncCompInstance::peek" "$work/hidden.out" && fail "hidden: a nested class's member was taken for the class's"

# A new edit of unions is one of each followed union (a value input's
# default value, which the MDL instances follow), not of the lists; the
# MDL table's row of the default value taken out fails.
fresh union
sed -i 's|    void set(ModificationContext& context, BaseObject\* child);|    void set(ModificationContext\& context, BaseObject* child);\n    void swapChild(ModificationContext\& context, BaseObject* child);|' \
  "$work/union/data/ContainerUnionBase.h"
expect union 1 "ParamInput::defaultValue.swapChild: an edit"
grep -q "graphOutputs.swapChild\|defaultValue.insert" "$work/union.out" && fail "union: a union's edit was taken for a list's"
fresh unionrow
sed -i 's|rows.push_back({"ParamInput::defaultValue.set"|rows.push_back({"ParamInput::defaultValue.was"|' \
  "$work/unionrow/tests/mdldatacontrol/MDLInstanceEditGenerator.cpp"
expect unionrow 1 "ParamInput::defaultValue.set: an edit an instance is kept in step through that the mdl table"

# A row taken out, a row naming no edit (a list edit renamed in the shared
# draws).
fresh rows
sed -i 's|"ParamInput::type.setValue"|"ParamInput::kind.setValue"|' "$(table rows)"
sed -i 's|{"moveBefore", \[|{"moveAfter", [|' "$work/rows/tests/support/InstanceEditDraws.h"
expect rows 1 "ParamInput::type.setValue: an edit an instance is kept in step through that the instances table of the random tester never draws" \
  "ParamInput::kind.setValue: a row of" "Graph::paramInputs.moveBefore: an edit" "Graph::paramInputs.moveAfter: a row of"

# The MDL instances' table: a row taken out, a list edit no longer drawn,
# a member of an MDL class that is gone.
fresh mdl
sed -i 's|"MDLGraph::identifier.setValue"|"MDLGraph::label.setValue"|' "$work/mdl/tests/mdldatacontrol/MDLInstanceEditGenerator.cpp"
sed -i 's|{"moveBefore", \[|{"moveAfter", [|' "$work/mdl/tests/support/InstanceEditDraws.h"
sed -i '/    MetaBinder<Attribute<std::string>, PathMeta> path;/d' \
  "$work/mdl/mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
expect mdl 1 "MDLGraph::identifier.setValue: an edit an instance is kept in step through that the mdl table" \
  "MDLGraph::label.setValue: a row of the mdl table" "MDLGraph::nodes.moveBefore: an edit" \
  "MDLGraphNodeImplementationMDLGraphInstance::path: followed by mdldatacontrol/MDLGraphNodeControllerMDLGraphInstance.h"
grep -q "Graph::graphOutputs.moveBefore: an edit an instance is kept in step through that the instances table" \
  "$work/mdl.out" || fail "mdl: the instances table does not read its list edits from the shared draws"

# Lists that name nothing.
fresh stale
sed -i '/    MetaBinder<AttributeWithDefault<unsigned int, 1>, ChannelsMeta_> channels;/d' \
  "$work/stale/mvxdata/content/GraphOutput.h"
sed -i 's|    static void offered(|    static void offeredLater(|' "$work/stale/mvxdatacontrol/behavior/SyncCompInstance.h"
expect stale 1 "GraphOutput::channels: followed by" "SyncCompInstance::offered: listed as no edit"

# The data controller's calls taking a context: a new one fails until it
# is listed, and so does a listed one that is gone; one without a context
# is none. A row of a call that changes followed data taken out fails in
# each table following it (the default value, the MDL instances'), and a
# new list edit of the data controller's is one of every followed list.
fresh controller
dc="$work/controller/mvxdatacontrol/data/DataController.h"
sed -i 's|    static void clearList(ModificationContext& context, Ptv::Data::ContainerListBase& list);|    static void clearList(ModificationContext\& context, Ptv::Data::ContainerListBase\& list);\n    static void renameOutput(ModificationContext\& context, Ptv::MVXData::Content::GraphOutput\& output);\n    static void countOutputs(const Ptv::MVXData::Content::Graph\& graph);|' "$dc"
sed -i 's|    static Ptv::MVXData::Content::FxMapNode\* duplicateFxMapNode(|    static Ptv::MVXData::Content::FxMapNode* duplicateFxMapCopy(|' "$dc"
sed -i 's|rows.push_back({"DataController::setConstantValue"|rows.push_back({"DataController::storeValue"|' \
  "$work/controller/tests/mdldatacontrol/MDLInstanceEditGenerator.cpp"
expect controller 1 "DataController::renameOutput: a call of mvxdatacontrol/data/DataController.h taking a context that is neither listed" \
  "DataController::duplicateFxMapCopy: a call of" "DataController::duplicateFxMapNode: listed in scripts/check-instance-edits.sh, but" \
  "DataController::setConstantValue: an edit an instance is kept in step through that the mdl table" \
  "DataController::storeValue: a row of the mdl table"
grep -q "countOutputs" "$work/controller.out" && fail "controller: a call without a context was taken for an edit"
grep -q "DataController::setConstantValue: an edit an instance is kept in step through that the \(instances\|module\)" \
  "$work/controller.out" && fail "controller: a call was asked of a table whose headers do not follow what it changes"
fresh controllerlist
sed -i 's|    static void clearList(ModificationContext& context, Ptv::Data::ContainerListBase& list);|    static void clearList(ModificationContext\& context, Ptv::Data::ContainerListBase\& list);\n    static void sortList(ModificationContext\& context, Ptv::Data::ContainerListBase\& list);|' \
  "$work/controllerlist/mvxdatacontrol/data/DataController.h"
sed -i 's|^controller_list_calls = \["clearList"\]|controller_list_calls = ["clearList", "sortList"]|' "$work/controllerlist/check.sh"
expect_with "$work/controllerlist/check.sh" controllerlist 1 "Graph::graphOutputs.sortList: an edit an instance is kept in step through that the instances table" \
  "FuncGraph::paramNodes.sortList: an edit an instance is kept in step through that the callers table" \
  "MDLGraph::nodes.sortList: an edit an instance is kept in step through that the mdl table"

# A new follower of a named item, a listed one gone.
fresh found
printf '#pragma once\nclass SyncLater { void f() { UrlTools::getBoxesFromUrl(nullptr, {}); } };\n' \
  > "$work/found/mdldatacontrol/SyncLater.h"
rm "$work/found/moduledatacontrol/ModuleNodeControllerMVXInstance.h" "$work/found/moduledatacontrol/ModuleNodeControllerMVXInstance.cpp"
rm "$work/found/mvxdatacontrol/resources/UVSetMaterialMapEntryController.h"
expect found 1 "mdldatacontrol/SyncLater.h: follows an item named by a path, but is neither covered" \
  "moduledatacontrol/ModuleNodeControllerMVXInstance.h: listed as covered in scripts/check-instance-edits.sh, but it is gone" \
  "mvxdatacontrol/resources/UVSetMaterialMapEntryController.h: listed in scripts/check-instance-edits.sh, but no longer found"

# The module instances' table: a row taken out.
fresh module
sed -i 's|"MDLOperandBase::name.setValue"|"MDLOperandBase::label.setValue"|' \
  "$work/module/tests/moduledatacontrol/ModuleInstanceEditGenerator.cpp"
expect module 1 "MDLOperandBase::name.setValue: an edit an instance is kept in step through that the module table" \
  "MDLOperandBase::label.setValue: a row of the module table"

# The rows and list targets the MDL and module tables share: a row of the
# shared support taken out fails both tables; a shared list target taken
# out too; a table no longer calling a shared function loses its rows, and
# only that table.
fresh shared
shared="$work/shared/tests/support/CompositingInstanceEdits.h"
sed -i 's|"ParamInput::isConnectable.setValue"|"ParamInput::connectable.setValue"|' "$shared"
sed -i 's|{"Graph::paramInputs",|{"Graph::parameters",|' "$shared"
expect shared 1 "ParamInput::isConnectable.setValue: an edit an instance is kept in step through that the mdl table" \
  "ParamInput::isConnectable.setValue: an edit an instance is kept in step through that the module table" \
  "ParamInput::connectable.setValue: a row of the mdl table" "Graph::paramInputs.insert: an edit an instance is kept in step through that the module table" \
  "Graph::parameters.insert: a row of the mdl table"
grep -q "isConnectable.setValue: an edit an instance is kept in step through that the instances table" "$work/shared.out" \
  && fail "shared: the instances table reads rows of the MDL and module testers' shared support"
fresh uncalled
sed -i '/addLinkRows<World>(rows, linkHolders, anySource);/d' \
  "$work/uncalled/tests/moduledatacontrol/ModuleInstanceEditGenerator.cpp"
expect uncalled 1 "Connection::identifier.setValue: an edit an instance is kept in step through that the module table" \
  "Connection::connRef.setValue: an edit an instance is kept in step through that the module table"
grep -q "the mdl table" "$work/uncalled.out" && fail "uncalled: the mdl table lost rows the module table no longer calls"

# The frames: one no table a step draws from holds, one the frame tables
# leave out, a new member of the enum, and a tester whose seed function
# no longer runs the first frame.
fresh frames
draws="$work/frames/tests/support/InstanceEditDraws.h"
sed -i 's|constexpr Frame failingFirstFrames\[\] = {Frame::FailedByAListener, |constexpr Frame failingFirstFrames[] = {|' "$draws"
sed -i 's|    NestedInAFailingEditAfterDelivery$|    NestedInAFailingEditAfterDelivery,\n    ReplacedByALoad|' "$draws"
sed -i 's|                                Frame::Redone,$|                                Frame::Redone, Frame::ReplacedByALoad,|' "$draws"
sed -i 's|InstanceEditDraws::runFailingFirst(|InstanceEditDraws::runInFrame(|' "$(table frames)"
expect frames 1 "Frame::FailedByAListener: a frame of tests/support/InstanceEditDraws.h that no random tester draws" \
  "Frame::ReplacedByALoad: a frame of tests/support/InstanceEditDraws.h that no random tester draws" \
  "instances: the seed function \`runEditSeed\` of tests/mvxdatacontrol/behavior/InstanceEditGenerator.cpp does not call \`runFailingFirst\`"
grep -q "Frame::ReplacedByALoad: a frame of tests/support/InstanceEditDraws.h that \`everyFrame\`" "$work/frames.out" \
  && fail "frames: a frame in \`everyFrame\` was told as left out of it"
grep -q "callers: the seed function\|mdl: the seed function\|module: the seed function" "$work/frames.out" \
  && fail "frames: a tester drawing through the shared steps was told as missing the first frame"
fresh everyframe
sed -i 's|                                Frame::NestedInAFailingEditAfterDelivery};|                                };|' \
  "$work/everyframe/tests/support/InstanceEditDraws.h"
expect everyframe 1 "Frame::NestedInAFailingEditAfterDelivery: a frame of tests/support/InstanceEditDraws.h that \`everyFrame\` (the frame tables) leaves out"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "check-instance-edits: every case passed"
