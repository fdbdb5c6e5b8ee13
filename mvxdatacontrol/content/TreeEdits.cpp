/*
 * Finds, builds and inserts nodes of metadata trees by paths of names. Keys are split into names,
 * `lookup` walks existing groups, and `insertAtPath` uses `makeGroups` to add the missing ones
 * before it appends the node. The same code serves trees in a package and detached ones: with a
 * context the appends are recorded for undo, with a null context they are not. Where a name comes
 * more than once, the first node decides.
 */
#include "mvxdatacontrol/content/TreeEdits.h"

#include "data/ModificationContext.h"
#include "mvxdata/content/TreeList.h"
#include "mvxdata/content/TreeValueStr.h"
#include "mvxdata/content/TreeValueUrl.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

#include <QUrl>

namespace Ptv::MVXDataControl::TreeEdits {

void run(const std::function<bool(Ptv::Data::ModificationContext&)>& edit, const QString& undoText)
{
    GraphEdits::run(edit, undoText);
}

std::vector<std::string> splitKey(const QString& key)
{
    std::vector<std::string> names;
    // Splitting an empty string would give one empty part, and so one empty name, instead of none.
    if (key.isEmpty())
        return names;
    const QStringList parts = key.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    // A "/" at the end leaves an empty last part, which is not counted: "a/b/" splits into "a",
    // "b", "" and gives two names. Other empty parts stay: "a//b" gives "a", "", "b", and "/"
    // gives one empty name.
    const qsizetype count = key.endsWith(QLatin1Char('/')) ? parts.size() - 1 : parts.size();
    names.reserve(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        names.push_back(parts.at(i).toStdString());
    return names;
}

TreeNode* firstNamed(const Tree& list, const std::string& name)
{
    for (TreeNode* node : list.items()) {
        if (node->name.value() == name)
            return node;
    }
    return nullptr;
}

Tree* firstGroupChildren(const Tree& list, const std::string& name)
{
    // The cast follows the search, so a leaf that is the first node of the name gives null even if
    // a group of the same name comes later.
    auto* group = dynamic_cast<TreeList*>(firstNamed(list, name));
    return group ? &group->children : nullptr;
}

TreeNode* lookup(const Tree& list, const std::vector<std::string>& names)
{
    if (names.empty())
        return nullptr;
    const Tree* current = &list;
    // Walks the groups and leaves the last name for the search below. For {"a", "b", "c"} it
    // enters "a" and "b"; for a single name it does not run.
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        current = firstGroupChildren(*current, names[i]);
        if (!current)
            return nullptr;
    }
    return firstNamed(*current, names.back());
}

TreeList* newGroup(const std::string& name)
{
    auto* group = new TreeList();
    group->name.setValueNoHistory(name);
    return group;
}

TreeNode* newLeaf(const std::string& value, bool url)
{
    if (url) {
        auto* leaf = new Ptv::MVXData::Content::TreeValueUrl();
        leaf->value.setValueNoHistory(value);
        return leaf;
    }
    auto* leaf = new Ptv::MVXData::Content::TreeValueStr();
    leaf->value.setValueNoHistory(value);
    return leaf;
}

TreeNode* newLeaf(const QVariant& value)
{
    // The text comes from `leafText`, which callers also use for their storability check, so the
    // text checked is the text stored.
    return newLeaf(leafText(value), value.typeId() == QMetaType::QUrl);
}

std::string leafText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QUrl)
        return value.toUrl().toString().toStdString();
    return value.toString().toStdString();
}

bool isStorable(const std::vector<std::string>& names, const std::string& text)
{
    if (!isStorableText(text))
        return false;
    for (const std::string& name : names) {
        if (!isStorableText(name))
            return false;
    }
    return true;
}

namespace {

// A null context is meant for lists outside a package, where there is nothing to undo.
void append(Tree& list, TreeNode* node, Ptv::Data::ModificationContext* context)
{
    if (context)
        list.pushBack(*context, node);
    else
        list.pushBackNoHistory(node);
}

} // namespace

Tree* makeGroups(Tree& list, const std::vector<std::string>& names, Ptv::Data::ModificationContext* context)
{
    Tree* current = &list;
    // The last name is not created here, as it belongs to the node the caller inserts. With one
    // name or none, the list itself is returned.
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        Tree* next = firstGroupChildren(*current, names[i]);
        if (!next) {
            TreeList* group = newGroup(names[i]);
            append(*current, group, context);
            next = &group->children;
        }
        current = next;
    }
    return current;
}

// Takes over the node in both cases: it ends up in the tree or is deleted, so the caller must not
// delete it, nor use it after a false result.
bool insertAtPath(Tree& list, const std::vector<std::string>& names, TreeNode* node,
                  Ptv::Data::ModificationContext* context)
{
    if (names.empty()) {
        delete node;
        return false;
    }
    Tree* target = makeGroups(list, names, context);
    // Replaces any name the node had. It is set before the append, while the node is detached, and
    // so needs no undo record.
    node->name.setValueNoHistory(names.back());
    append(*target, node, context);
    return true;
}

} // namespace Ptv::MVXDataControl::TreeEdits
