/*
 * Lists the edits that can hide or reveal a package item behind another of the same name, and
 * carries them out. A caller first lets `prepare` place the hider, then passes that hider to `run`
 * for the edit, and finally checks the outcome through the edit, its undo and its redo. The steps
 * share no state beyond the shape itself, so the caller must keep the hider between them.
 */
#include "HidingShape.h"

#include <cstdint>

#include <QString>

#include <gtest/gtest.h>

#include "data/ModificationContext.h"
#include "mvxdata/content/ContentObjectBase.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/data/DataController.h"

namespace BehaviorTest {

using Ptv::MVXDataControl::DataController;

const std::vector<HidingShape>& HidingShape::all()
{
    static const std::vector<HidingShape> shapes{
        {"a folder made before the item", false, Edit::HiderMadeFirst},
        {"a resource made before the item", true, Edit::HiderMadeFirst},
        {"the item moved before a folder", false, Edit::ItemMovedFirst},
        {"the item moved before a resource", true, Edit::ItemMovedFirst},
        {"the item moved after a folder", false, Edit::ItemMovedAfter},
        {"a folder renamed away", false, Edit::HiderRenamedAway},
        {"a resource removed", true, Edit::HiderRemoved},
    };
    return shapes;
}

namespace {

Ptv::Data::BaseObject* makeHider(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Package& package,
                                 const std::string& identifier, bool resource, std::uint64_t index)
{
    // Made under a name of its own, then given the item's (the creation
    // makes the name unique).
    const QString name = QString::fromStdString(identifier + "-hider");
    Ptv::MVXData::Content::ContentObjectBase* hider = nullptr;
    if (resource)
        hider = DataController::createResource(context, package, name, "scene", "", "", index);
    else
        hider = DataController::createGroup(context, package, name, QString(), index);
    // The creation may give nothing, and that null is passed on to the caller. The rename is
    // recorded in the same context, so it is undone along with the creation.
    if (hider)
        hider->identifier.setValue(context, identifier);
    return hider;
}

} // namespace

Ptv::Data::BaseObject* HidingShape::prepare(Ptv::Data::ModificationContext& context,
                                            Ptv::MVXData::Content::Package& package,
                                            Ptv::MVXData::Content::ContentObjectBase& item) const
{
    if (!hiderAtStart())
        return nullptr;
    // With the item at index 2, a hider made at 2 pushes the item to 3 and stands before it; one
    // made at 3 leaves the item first.
    const auto at = std::uint64_t(package.content.indexOf(&item));
    return makeHider(context, package, item.identifier.value(), resource, hiderFirstAtStart() ? at : at + 1);
}

void HidingShape::run(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Package& package,
                      Ptv::MVXData::Content::ContentObjectBase& item, Ptv::Data::BaseObject* hider) const
{
    const std::string& identifier = item.identifier.value();
    // The item moved to the hider's place ends just before it when it stood
    // after it, just after it when it stood before.
    const auto moveToHider = [&] {
        // The move takes an offset, not a target. With the hider at 0 and the item at 1 it is -1
        // and the item ends first; with the item at 0 and the hider at 1 it is +1 and the hider
        // ends first.
        const auto from = std::int64_t(package.content.indexOf(&item));
        package.content.move(context, std::size_t(from), std::int32_t(package.content.indexOf(hider) - from));
    };
    switch (edit) {
    case Edit::HiderMadeFirst:
        makeHider(context, package, identifier, resource, std::uint64_t(package.content.indexOf(&item)));
        break;
    case Edit::ItemMovedFirst:
    case Edit::ItemMovedAfter:
        moveToHider();
        break;
    case Edit::HiderRenamedAway:
        // The hider must be the one `prepare` returned, not null. The added "x" frees the name
        // while the hider keeps its place.
        static_cast<Ptv::MVXData::Content::ContentObjectBase*>(hider)->identifier.setValue(context, identifier + "x");
        break;
    case Edit::HiderRemoved:
        package.content.eraseObject(context, hider);
        break;
    }
}

void HidingShape::expectThroughUndoAndRedo(const std::function<bool()>& undo, const std::function<bool()>& redo,
                                           const std::function<void(bool named, const char* when)>& expect) const
{
    expect(namedAfter(), "after the edit");
    // A failed undo ends the check, since the states after it would say nothing about the edit.
    if (!undo()) {
        ADD_FAILURE() << "the edit was not undone";
        return;
    }
    expect(namedBefore(), "undone");
    if (!redo()) {
        ADD_FAILURE() << "the edit was not redone";
        return;
    }
    expect(namedAfter(), "redone");
}

} // namespace BehaviorTest
