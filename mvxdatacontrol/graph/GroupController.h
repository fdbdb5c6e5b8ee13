#pragma once

#include <QSharedPointer>
#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class Group;
}

namespace Ptv::MVXDataControl {

/// Controller of a package folder: reads it and renames it or changes its
/// description as undoable edits. One shared controller per folder at a
/// time, handed out by the folder's `GroupListener`.
class GroupController
{
public:
    using GroupBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Group>;

    explicit GroupController(const GroupBox& group);
    virtual ~GroupController();
    GroupController(const GroupController&) = delete;
    GroupController& operator=(const GroupController&) = delete;

    /// The folder's controller (its listener attached on first use); null
    /// for an empty box.
    static QSharedPointer<GroupController> fromGroupBox(const GroupBox& group);

    const GroupBox& getGroup() const { return m_group; }
    QString getIdentifier() const;
    QString getDescription() const;
    /// "Set Group Identifier": the text made a valid identifier, unique
    /// among the folder's siblings; recorded even when it does not change.
    void setIdentifier(const QString& identifier);
    /// "Set Group Description".
    void setDescription(const QString& description);

private:
    GroupBox m_group;
};

} // namespace Ptv::MVXDataControl
