#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "mvxdatacontrol/content/TreePath.h"

namespace Ptv::Data {
class ModificationContext;
}

namespace Ptv::MVXData::Content {
class Tree;
class TreeList;
class TreeNode;
} // namespace Ptv::MVXData::Content

/// Lookups and edits of metadata trees shared by the tree controller and
/// the tree settings adapter.
namespace Ptv::MVXDataControl::TreeEdits {

using Ptv::MVXData::Content::Tree;
using Ptv::MVXData::Content::TreeList;
using Ptv::MVXData::Content::TreeNode;

/// Runs the edit as one undoable modification through the registered data
/// modifier (joining a running modification). Without a data modifier it
/// joins the running modification, if any, as a nested command (taken back
/// when it answers false); otherwise nothing happens.
void run(const std::function<bool(Ptv::Data::ModificationContext&)>& edit, const QString& undoText);

/// Splits a key at "/": empty parts count as names, except that a "/" at
/// the end adds none; an empty key has no parts.
std::vector<std::string> splitKey(const QString& key);

/// First node of the list with the name, or null.
TreeNode* firstNamed(const Tree& list, const std::string& name);
/// The children of the first node of the name when it is a group, else null.
Tree* firstGroupChildren(const Tree& list, const std::string& name);

/// The node at the path of names below the list: every name but the last
/// must name a group (its first node of that name); the last takes the
/// first node of any kind. Null when the path is empty or not found.
TreeNode* lookup(const Tree& list, const std::vector<std::string>& names);

/// The list where a node named by the last name goes: walks the names but
/// the last, entering the first group of each name and appending a new
/// empty group where there is none (recorded in the context when given).
Tree* makeGroups(Tree& list, const std::vector<std::string>& names, Ptv::Data::ModificationContext* context);

/// Names the node with the last name and appends it at the path, creating
/// the missing groups; recorded in the context when given. The node must be
/// detached; with an empty path it is deleted and false is returned.
bool insertAtPath(Tree& list, const std::vector<std::string>& names, TreeNode* node,
                  Ptv::Data::ModificationContext* context);

/// A new detached empty group with the name.
TreeList* newGroup(const std::string& name);

/// A new detached unnamed leaf holding the value: a URL leaf when `url` is
/// set, else a text leaf.
TreeNode* newLeaf(const std::string& value, bool url);
/// The leaf a settings value becomes: a URL leaf for a QUrl, else a text
/// leaf with the value's text.
TreeNode* newLeaf(const QVariant& value);
/// The text the leaf `newLeaf` makes of the value holds.
std::string leafText(const QVariant& value);

/// Whether a package can store the names and the text as they are
/// (`isStorableText`): a tree holding one it cannot fails every later save
/// of its package, so every road that writes caller text into a tree checks
/// it before anything is made.
bool isStorable(const std::vector<std::string>& names, const std::string& text = std::string());

} // namespace Ptv::MVXDataControl::TreeEdits
