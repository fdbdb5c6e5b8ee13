/*
 * Reads and edits one metadata tree through a box that is tested before use. Reads find nodes by
 * name or by path. Writes first check that the package can store the names and texts, then run as
 * an edit through `TreeEdits::run`, or directly in the caller's context for `setValuesInContext`.
 * A group write builds a detached group from the settings values before it touches the tree. The
 * settings objects handed out work on the tree's own lists, not on a copy, so what is written
 * through them shows in later reads here.
 */
#include "mvxdatacontrol/content/TreeController.h"

#include "core/ISettings.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/TreeList.h"
#include "mvxdata/content/TreeValueStr.h"
#include "mvxdata/content/TreeValueUrl.h"
#include "mvxdatacontrol/content/TreeEdits.h"
#include "mvxdatacontrol/content/TreeSettings.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Tree;
using Ptv::MVXData::Content::TreeList;
using Ptv::MVXData::Content::TreeNode;
using Ptv::MVXData::Content::TreeValueStr;
using Ptv::MVXData::Content::TreeValueUrl;

namespace {

// The getters return references, so their fallback needs static storage; a local string would be
// gone when the caller reads it.
const std::string& emptyString()
{
    static const std::string empty;
    return empty;
}

/// A detached group built from settings values; keys are paths of names.
TreeList* groupFromValues(const QVariantMap& values, bool keepEmpty)
{
    // The group stays unnamed here: `insertAtPath` names it later, or it is emptied and deleted
    // when the values become the top level.
    TreeList* group = TreeEdits::newGroup(std::string());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant& value = it.value();
        // With `keepEmpty` off, values without text are left out, invalid variants included, but a
        // QUrl is kept even when empty. Example: {"a": "", "b/c": "1"} gives a group "b" with the
        // leaf "c" and no "a".
        if (!keepEmpty && value.typeId() != QMetaType::QUrl && value.toString().isEmpty())
            continue;
        // The null context means no undo records, as the group is not in the package yet. An empty
        // key splits into no names, so `insertAtPath` deletes its leaf and the value is dropped.
        TreeEdits::insertAtPath(group->children, TreeEdits::splitKey(it.key()), TreeEdits::newLeaf(value), nullptr);
    }
    return group;
}

/// Whether a package can store every key and value of the settings values
/// as the group made of them would hold them.
bool areStorable(const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Tests the split names and the leaf text, not the raw key and value, because those are
        // what `groupFromValues` stores.
        if (!TreeEdits::isStorable(TreeEdits::splitKey(it.key()), TreeEdits::leafText(it.value())))
            return false;
    }
    return true;
}

} // namespace

TreeController::TreeController(const TreeBox& tree)
    : m_tree(tree)
{
}

// Although const, this can change the package: a missing group is added as an undoable step. When
// the tree is gone or the path cannot be stored, the returned settings have no root, so they read
// as empty and ignore writes.
QSharedPointer<Ptv::Core::ISettings> TreeController::getValues(const TreePath& path) const
{
    TreeSettings::TreeBox root;
    if (path.empty()) {
        root = m_tree;
    } else if (Tree* tree = m_tree.get(); tree && TreeEdits::isStorable(path.names)) {
        if (auto* group = dynamic_cast<TreeList*>(TreeEdits::lookup(*tree, path.names))) {
            root = &group->children;
        } else {
            const TreeBox target(tree);
            TreeEdits::run(
                [&](Ptv::Data::ModificationContext& context) {
                    // The box is tested again when the edit runs, before the tree is dereferenced.
                    if (!target)
                        return false;
                    TreeList* created = TreeEdits::newGroup(std::string());
                    TreeEdits::insertAtPath(*target, path.names, created, &context);
                    // Set only inside the edit: if the edit does not run, the root stays empty.
                    root = &created->children;
                    return true;
                },
                QObject::tr("Create Group"));
        }
    }
    return QSharedPointer<Ptv::Core::ISettings>(new TreeSettings(root));
}

void TreeController::setValues(const QSharedPointer<Ptv::Core::ISettings>& source, const TreePath& path,
                               bool keepEmpty)
{
    // All checks come before `run`, because `setValuesInContext` reports no failure and the edit
    // below answers true in any case; a refused write must not start a modification.
    if (!m_tree || !source || !TreeEdits::isStorable(path.names) || !areStorable(source->values()))
        return;
    TreeEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            setValuesInContext(source, context, path, keepEmpty);
            return true;
        },
        QObject::tr("Write new Tree values"));
}

void TreeController::setValuesInContext(const QSharedPointer<Ptv::Core::ISettings>& source,
                                        Ptv::Data::ModificationContext& context, const TreePath& path,
                                        bool keepEmpty)
{
    Tree* tree = m_tree.get();
    if (!tree || !source || !TreeEdits::isStorable(path.names))
        return;
    // The values are copied out before anything is erased, so a source that is a view of this same
    // tree still delivers its old content.
    const QVariantMap values = source->values();
    if (!areStorable(values))
        return;
    TreeList* group = groupFromValues(values, keepEmpty);
    if (path.empty()) {
        // The values become the tree's top level.
        tree->clear(context);
        // Children move front first, which keeps their order: [a, b] is appended as a, then b.
        // Taking them out needs no history because the group is detached; only the append to the
        // tree is recorded. The emptied group is then deleted here, as nothing else owns it.
        while (Ptv::Data::BaseObject* child = group->children.front())
            tree->pushBack(context, group->children.takeNoHistory(child));
        delete group;
        return;
    }
    // The old node, leaf or group, has to go first: `lookup` returns the first node of a name, and
    // the new group is appended at the end, where the old one would hide it. The replacement
    // therefore does not keep the old position.
    if (TreeNode* existing = TreeEdits::lookup(*tree, path.names))
        static_cast<Tree*>(existing->parent())->eraseObject(context, existing);
    TreeEdits::insertAtPath(*tree, path.names, group, &context);
}

// The name is taken whole and not split at "/": "a/b" addresses a single top-level node of that
// name.
void TreeController::setLeaf(const std::string& name, const std::string& value, bool url)
{
    if (!m_tree || !TreeEdits::isStorable({name}, value))
        return;
    const TreeBox target(m_tree);
    TreeEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            if (!target)
                return false;
            TreeNode* found = TreeEdits::firstNamed(*target, name);
            if (url) {
                if (auto* leaf = dynamic_cast<TreeValueUrl*>(found)) {
                    leaf->value.setValue(context, value);
                    return true;
                }
            } else if (auto* leaf = dynamic_cast<TreeValueStr*>(found)) {
                leaf->value.setValue(context, value);
                return true;
            }
            // The name belongs to a node of another kind. A leaf appended behind it would never be
            // found by the getters, which look at the first node of the name only.
            if (found)
                return false;
            TreeNode* leaf = TreeEdits::newLeaf(value, url);
            // The new leaf is still detached, so its name needs no undo record; the append below
            // records the leaf as a whole.
            leaf->name.setValueNoHistory(name);
            target->pushBack(context, leaf);
            return true;
        },
        QObject::tr("Write new Tree value"));
}

void TreeController::setValueStr(const std::string& name, const std::string& value)
{
    setLeaf(name, value, false);
}

void TreeController::setValueUrl(const std::string& name, const std::string& value)
{
    setLeaf(name, value, true);
}

// An empty result can mean no tree, no such node, a node of another kind or a stored empty text;
// `hasValues` tells whether the node exists.
const std::string& TreeController::getValueStr(const std::string& name) const
{
    const Tree* tree = m_tree.get();
    auto* leaf = tree ? dynamic_cast<const TreeValueStr*>(TreeEdits::firstNamed(*tree, name)) : nullptr;
    return leaf ? leaf->value.value() : emptyString();
}

const std::string& TreeController::getValueUrl(const std::string& name) const
{
    const Tree* tree = m_tree.get();
    auto* leaf = tree ? dynamic_cast<const TreeValueUrl*>(TreeEdits::firstNamed(*tree, name)) : nullptr;
    return leaf ? leaf->value.value() : emptyString();
}

bool TreeController::hasValues(const TreePath& path) const
{
    const Tree* tree = m_tree.get();
    if (!tree)
        return false;
    if (path.empty())
        return !tree->empty();
    const TreeNode* node = TreeEdits::lookup(*tree, path.names);
    if (!node)
        return false;
    if (auto* group = dynamic_cast<const TreeList*>(node))
        return !group->children.empty();
    // A leaf counts even when its text is empty.
    return true;
}

bool TreeController::isValid() const
{
    // A box that still refers to a tree is not enough: the tree must also hang below a root.
    return m_tree && m_tree->isAttachedToRoot();
}

} // namespace Ptv::MVXDataControl
