// Removal of packages, package items and compositing nodes.

#include "mvxdatacontrol/data/DataController.h"

#include <QCoreApplication>

#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"

namespace Ptv::MVXDataControl {

namespace {

/// The list of the owner from which the object is removed; null when
/// objects of this kind are not removed from there.
Ptv::Data::ContainerListBase* removalListOf(Ptv::Data::BaseObject* owner, const Ptv::Data::BaseObject* object)
{
    using namespace Ptv::MVXData::Content;
    if (auto* root = dynamic_cast<PackagesList*>(owner))
        return &root->content;
    if (auto* package = dynamic_cast<Package*>(owner))
        return &package->content;
    if (auto* graph = dynamic_cast<Graph*>(owner))
        return dynamic_cast<const CompNode*>(object) ? &graph->compNodes : nullptr;
    if (auto* group = dynamic_cast<Group*>(owner))
        return &group->content;
    return nullptr;
}

} // namespace

void DataController::removeBoxes(const QList<ObjectBox>& boxes)
{
    const QSharedPointer<Ptv::Data::DataModifierAsync> modifier =
        Ptv::Core::ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>();
    if (!modifier)
        return;
    modifier->executeModification(
        [&boxes](ModificationContext& context) { return removeBoxesInContext(context, boxes); },
        QCoreApplication::translate("DataController", "Remove Data"), QString());
}

bool DataController::removeBoxesInContext(ModificationContext& context, const QList<ObjectBox>& boxes)
{
    const QList<ObjectBox> removed = boxes;
    for (const ObjectBox& box : removed) {
        Ptv::Data::BaseObject* object = box.get();
        // Gone, detached, or removed already (given twice, or inside a
        // folder this call removed): nothing to do.
        if (!object || !object->isAttachedToRoot())
            continue;
        Ptv::Data::BaseObject* list = object->parent();
        Ptv::Data::ContainerListBase* chosen = list ? removalListOf(list->parent(), object) : nullptr;
        // Only an element of the chosen list itself (not a dependency or an
        // option of a package, not a graph's output).
        if (!chosen || chosen != list)
            continue;
        chosen->eraseObject(context, object);
    }
    return true;
}

} // namespace Ptv::MVXDataControl
