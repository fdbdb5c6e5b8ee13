#pragma once

#include <string>

#include <QSharedPointer>

#include "data/DataPointerBox.h"
#include "mvxdatacontrol/content/TreePath.h"

namespace Ptv::Core {
class ISettings;
}

namespace Ptv::Data {
class ModificationContext;
}

namespace Ptv::MVXData::Content {
class Tree;
}

namespace Ptv::MVXDataControl {

/// Reads and changes one metadata tree of a loaded package: nodes are
/// addressed by paths of names, groups are read and replaced as settings
/// objects, top-level leaves are read and written one by one. Every change
/// is an undoable modification (or joins the running one).
class TreeController
{
public:
    using TreeBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Tree>;

    explicit TreeController(const TreeBox& tree);

    /// Settings over the group at the path (the tree itself for the empty
    /// path); a missing group is created first ("Create Group"). Never null.
    QSharedPointer<Ptv::Core::ISettings> getValues(const TreePath& path) const;
    /// Replaces the node at the path by a group holding every value of the
    /// source, as one undo step "Write new Tree values". With the empty path
    /// the tree's content is replaced by those values.
    void setValues(const QSharedPointer<Ptv::Core::ISettings>& source, const TreePath& path, bool keepEmpty);
    /// The same inside the caller's modification.
    void setValuesInContext(const QSharedPointer<Ptv::Core::ISettings>& source,
                            Ptv::Data::ModificationContext& context, const TreePath& path, bool keepEmpty);
    /// Sets or appends a top-level text leaf ("Write new Tree value"); a
    /// node of that name of another kind is left alone.
    void setValueStr(const std::string& name, const std::string& value);
    /// Sets or appends a top-level URL leaf, as `setValueStr`.
    void setValueUrl(const std::string& name, const std::string& value);
    /// Value of the first top-level node of the name when it is a text leaf,
    /// else an empty string.
    const std::string& getValueStr(const std::string& name) const;
    /// The same for a URL leaf.
    const std::string& getValueUrl(const std::string& name) const;
    /// Whether the node at the path holds anything: a leaf always, a group
    /// or the tree when not empty.
    bool hasValues(const TreePath& path) const;
    /// Whether the tree still exists in a loaded package.
    bool isValid() const;

    const TreeBox& tree() const { return m_tree; }

private:
    void setLeaf(const std::string& name, const std::string& value, bool url);

    TreeBox m_tree;
};

} // namespace Ptv::MVXDataControl
