/*
 * Reads and edits the identifier and description of one folder through a box that becomes null
 * when the folder is gone. Getters then answer an empty string and setters do nothing. Each setter
 * checks its text first, then hands GraphEdits::run a function that looks the folder up again,
 * writes the field and reports by its return value whether it did.
 */
#include "mvxdatacontrol/graph/GroupController.h"

#include <QCoreApplication>

#include "data/AttachedListener.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Group.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/GroupListener.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Group;

GroupController::GroupController(const GroupBox& group)
    : m_group(group)
{
}

GroupController::~GroupController() = default;

// An empty box is turned away before GroupListener is asked, so the listener is only looked up for
// an existing folder.
QSharedPointer<GroupController> GroupController::fromGroupBox(const GroupBox& group)
{
    Group* data = group.get();
    if (!data)
        return {};
    return GroupListener::fromBox(group);
}

QString GroupController::getIdentifier() const
{
    Group* data = m_group.get();
    return data ? QString::fromStdString(data->identifier.value()) : QString();
}

QString GroupController::getDescription() const
{
    Group* data = m_group.get();
    return data ? QString::fromStdString(data->desc.value()) : QString();
}

void GroupController::setIdentifier(const QString& identifier)
{
    Group* data = m_group.get();
    if (!data)
        return;
    // Made valid first, so that the check below sees the very text that would be stored, not the
    // one typed.
    const QString made =
        DataTools::getValidIdentifier(DataTools::ObjectBox(static_cast<Ptv::Data::BaseObject*>(data)), identifier);
    // Made valid, an identifier keeps what is not ASCII: one that a package
    // cannot store (U+FFFF, say) is refused.
    if (!isStorableText(made))
        return;
    const std::string valid = made.toStdString();
    // The edit function captures the box and a copy of the text instead of `this`, so it does not
    // depend on the controller staying alive.
    const GroupBox group = m_group;
    GraphEdits::run(
        [group, valid](Ptv::Data::ModificationContext& context) {
            Group* target = group.get();
            if (!target)
                return false;
            target->identifier.setValue(context, valid);
            return true;
        },
        QCoreApplication::translate("Ptv::MVXDataControl::GroupController", "Set Group Identifier"));
}

void GroupController::setDescription(const QString& description)
{
    if (!m_group.get())
        return;
    const GroupBox group = m_group;
    const std::string text = description.toStdString();
    // A text the package cannot store is refused before any step is made.
    if (!isStorableText(description))
        return;
    GraphEdits::run(
        [group, text](Ptv::Data::ModificationContext& context) {
            Group* target = group.get();
            if (!target)
                return false;
            target->desc.setValue(context, text);
            return true;
        },
        QCoreApplication::translate("Ptv::MVXDataControl::GroupController", "Set Group Description"));
}

} // namespace Ptv::MVXDataControl
