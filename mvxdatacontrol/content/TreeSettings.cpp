/*
 * Presents a metadata tree as a settings object: groups are tree lists, values are text or URL
 * leaves. Reads and writes start from the current list, which `beginGroup` and `setArrayIndex`
 * move down and `endGroup` and `endArray` restore from a stack whose first entry is the root. Each
 * begin must be matched by its end. When there is no current list, reads give defaults or empty
 * results and writes do nothing. Changes go through `TreeEdits::run` and are undoable.
 */
#include "mvxdatacontrol/content/TreeSettings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

#include <QUrl>

#include "data/ModificationContext.h"
#include "mvxdata/content/TreeList.h"
#include "mvxdata/content/TreeValueStr.h"
#include "mvxdata/content/TreeValueUrl.h"
#include "mvxdatacontrol/content/TreeEdits.h"
#include "mvxdatacontrol/data/StorableText.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Tree;
using Ptv::MVXData::Content::TreeList;
using Ptv::MVXData::Content::TreeNode;
using Ptv::MVXData::Content::TreeValueStr;
using Ptv::MVXData::Content::TreeValueUrl;

namespace {

// Gives an invalid variant for a group or null; `value` tests `isLeaf` first so that its caller
// gets the default instead.
QVariant leafValue(const TreeNode* node)
{
    if (auto* text = dynamic_cast<const TreeValueStr*>(node))
        return QString::fromStdString(text->value.value());
    if (auto* url = dynamic_cast<const TreeValueUrl*>(node))
        return QUrl(QString::fromStdString(url->value.value()), QUrl::TolerantMode);
    return {};
}

bool isLeaf(const TreeNode* node)
{
    // Null is allowed and is no leaf, so callers can pass the result of `lookup` unchecked.
    return dynamic_cast<const TreeValueStr*>(node) || dynamic_cast<const TreeValueUrl*>(node);
}

void collectValues(const Tree& top, QVariantMap& map)
{
    // Groups nest as deep as the keys written make them: the walk keeps its
    // own stack, in the order of the tree (a later value of a key that
    // comes twice wins).
    std::vector<std::pair<const TreeNode*, QString>> pending;
    const auto take = [&pending](const Tree& list, const QString& prefix) {
        const std::size_t first = pending.size();
        for (const TreeNode* node : list.items())
            pending.emplace_back(node, prefix);
        // The stack is read from its end, so the nodes just added are reversed to come out in tree
        // order: children a, b are stored as b, a, and a is taken first. Only the new part is
        // reversed; nodes already waiting stay below it.
        std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
    };
    take(top, QString());
    while (!pending.empty()) {
        // Moved out before the pop, because `take` below may grow the vector and would invalidate
        // a reference into it.
        const auto [node, prefix] = std::move(pending.back());
        pending.pop_back();
        const QString key = prefix + QString::fromStdString(node->name.value());
        // Groups add no entry of their own, so an empty group leaves no trace in the map. A leaf
        // "x" in the group "g" gets the key "g/x".
        if (auto* group = dynamic_cast<const TreeList*>(node))
            take(group->children, key + QLatin1Char('/'));
        else if (isLeaf(node))
            map.insert(key, leafValue(node));
    }
}

/// The leading decimal number of the text as a non-negative int, or 0.
int readArraySize(const std::string& text)
{
    // `strtoll` sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise turn a good number into 0.
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    // Examples: "12" and "12abc" give 12; "abc", "-3" and "3000000000", which is above INT_MAX,
    // give 0.
    if (end == text.c_str() || errno == ERANGE || number < 0 || number > INT_MAX)
        return 0;
    return static_cast<int>(number);
}

} // namespace

TreeSettings::TreeSettings(const TreeBox& root)
    : m_root(root)
    , m_current(root)
{
    m_groupStack.reserve(8);
    m_groupStack.push_back(root);
}

TreeSettings::~TreeSettings() = default;

Tree* TreeSettings::current() const
{
    return m_current.get();
}

void TreeSettings::pushCurrent()
{
    m_groupStack.push_back(m_current);
}

// Pushes one stack entry for the whole prefix, however many names it has: "a/b" enters both
// groups, and a single `endGroup` leads back to where it began. The entry is pushed even when no
// group was entered, which keeps begin and end calls balanced.
void TreeSettings::beginGroup(const QString& prefix)
{
    for (const std::string& name : TreeEdits::splitKey(prefix))
        beginGroup(name);
    pushCurrent();
}

// Moves the current list without pushing it; the callers push once they have arrived. A missing
// group is created, so even a read that begins a group can add an undo step.
void TreeSettings::beginGroup(const std::string& name)
{
    Tree* list = current();
    if (!list)
        return;
    if (Tree* children = TreeEdits::firstGroupChildren(*list, name)) {
        m_current = children;
        return;
    }
    // An empty name enters an existing unnamed group but never creates one; otherwise the current
    // list stays. "a//b" thus normally leads to "b" directly in "a".
    if (name.empty())
        return;
    TreeBox created;
    // A name the package cannot store makes no group, and leaves no current
    // group either.
    if (!TreeEdits::isStorable({name})) {
        m_current = created;
        return;
    }
    const TreeBox target(list);
    TreeEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            if (!target)
                return false;
            TreeList* group = TreeEdits::newGroup(name);
            target->pushBack(context, group);
            created = &group->children;
            return true;
        },
        QObject::tr("Create Group"));
    // Without a way to record the new group there is no current group, so
    // that nothing lands in the wrong place.
    m_current = created;
}

void TreeSettings::endGroup()
{
    // The first entry (the root) is never popped.
    if (m_groupStack.size() > 1)
        m_groupStack.pop_back();
    // Goes back to the list on top of the stack. A surplus call finds only the root there and
    // stays on it.
    m_current = m_groupStack.back();
}

QString TreeSettings::group() const
{
    return QString();
}

// The flag says that the array's group is open but no element is yet. The count is read from the
// text leaf "size" in that group; a missing leaf gives 0.
int TreeSettings::beginReadArray(const QString& prefix)
{
    beginGroup(prefix);
    m_arrayFlag = true;
    const Tree* list = current();
    if (!list)
        return 0;
    auto* size = dynamic_cast<const TreeValueStr*>(TreeEdits::firstNamed(*list, "size"));
    return size ? readArraySize(size->value.value()) : 0;
}

void TreeSettings::beginWriteArray(const QString&, int)
{
}

void TreeSettings::endArray()
{
    // With the flag still set, no index was chosen and only the array's group is open. Otherwise
    // an element lies on top of it, and both entries have to be popped.
    if (m_arrayFlag) {
        m_arrayFlag = false;
        endGroup();
    } else {
        endGroup();
        endGroup();
    }
}

void TreeSettings::setArrayIndex(int index)
{
    // The first index after `beginReadArray` has no element to leave; each later one first closes
    // the element before it.
    if (m_arrayFlag)
        m_arrayFlag = false;
    else
        endGroup();
    // Elements are groups named from 1, so index 0 opens "1". The plain `beginGroup` overload does
    // not push, hence the push that follows.
    beginGroup(QString::number(index + 1).toStdString());
    pushCurrent();
}

QStringList TreeSettings::allKeys() const
{
    // Full paths of the leaves at any depth, in the sorted order of the map and each once, unlike
    // `childKeys`, which lists the direct leaves in tree order.
    return values().keys();
}

QStringList TreeSettings::childKeys() const
{
    QStringList keys;
    if (const Tree* list = current()) {
        for (TreeNode* node : list->items()) {
            if (isLeaf(node))
                keys.append(QString::fromStdString(node->name.value()));
        }
    }
    return keys;
}

QStringList TreeSettings::childGroups() const
{
    QStringList groups;
    if (const Tree* list = current()) {
        for (TreeNode* node : list->items()) {
            if (dynamic_cast<TreeList*>(node))
                groups.append(QString::fromStdString(node->name.value()));
        }
    }
    return groups;
}

void TreeSettings::setValue(const QString& key, const QVariant& value)
{
    const TreeBox target(current());
    const std::vector<std::string> names = TreeEdits::splitKey(key);
    // A key or value the package cannot store is refused with no step.
    if (!TreeEdits::isStorable(names, TreeEdits::leafText(value))
        || !isStorableText(value.toString()))
        return;
    TreeEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            if (!target || names.empty())
                return false;
            TreeNode* found = TreeEdits::lookup(*target, names);
            // An existing leaf keeps its kind whatever the type of the value: a QUrl written to a
            // text leaf is stored there as text.
            if (auto* text = dynamic_cast<TreeValueStr*>(found)) {
                text->value.setValue(context, value.toString().toStdString());
                return true;
            }
            if (auto* url = dynamic_cast<TreeValueUrl*>(found)) {
                url->value.setValue(context, value.toString().toStdString());
                return true;
            }
            if (found)
                return false; // a group keeps its content
            return TreeEdits::insertAtPath(*target, names, TreeEdits::newLeaf(value), &context);
        },
        QObject::tr("Set Tree value"));
}

QVariant TreeSettings::value(const QString& key, const QVariant& defaultValue) const
{
    const Tree* list = current();
    if (!list)
        return defaultValue;
    const TreeNode* found = TreeEdits::lookup(*list, TreeEdits::splitKey(key));
    // A group at the key counts as not found, and so does an empty key, for which `lookup` gives
    // null.
    return isLeaf(found) ? leafValue(found) : defaultValue;
}

void TreeSettings::remove(const QString& key)
{
    const TreeBox target(current());
    const std::vector<std::string> names = TreeEdits::splitKey(key);
    TreeEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            if (!target)
                return false;
            // Finds groups as well as leaves, so the key of a group removes it with its content.
            // An empty key finds nothing and leaves the tree alone.
            TreeNode* found = TreeEdits::lookup(*target, names);
            if (!found)
                return false;
            // For a key such as "a/b" the node lies in the list of "a", not in the target, so it
            // must be erased from its own parent.
            auto* holder = static_cast<Tree*>(found->parent());
            return holder->eraseObject(context, found);
        },
        QObject::tr("Remove Tree value"));
}

bool TreeSettings::contains(const QString& key) const
{
    const Tree* list = current();
    // True for leaves only; the key of a group gives false.
    return list && isLeaf(TreeEdits::lookup(*list, TreeEdits::splitKey(key)));
}

void TreeSettings::sync()
{
}

QVariantMap TreeSettings::values() const
{
    QVariantMap map;
    const Tree* list = current();
    // A list no longer attached to a root gives an empty map, even if it still holds nodes;
    // `allKeys` is then empty as well.
    if (list && list->isAttachedToRoot())
        collectValues(*list, map);
    return map;
}

} // namespace Ptv::MVXDataControl
