// The package controller's lookups of one direct item of a package or
// folder.

#include "mvxdatacontrol/package/PackageController.h"

#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Resource.h"

namespace Ptv::MVXDataControl {

namespace {

using Ptv::Data::BaseObject;
using namespace Ptv::MVXData::Content;

/// The identifier by which an item is looked up: that of a graph, function
/// graph, resource or folder, tested in that order; false for other items.
bool lookupIdentifier(const BaseObject* item, std::string& identifier)
{
    const ContentObjectBase* named = nullptr;
    if (auto* graph = dynamic_cast<const Graph*>(item))
        named = graph;
    else if (auto* function = dynamic_cast<const Function*>(item))
        named = function;
    else if (auto* resource = dynamic_cast<const Resource*>(item))
        named = resource;
    else if (auto* group = dynamic_cast<const Group*>(item))
        named = group;
    if (!named)
        return false;
    identifier = named->identifier.value();
    return true;
}

} // namespace

int PackageController::indexOfChildElement(const ObjectBox& object, const QString& identifier)
{
    const std::string wanted = identifier.toStdString();
    int index = 0;
    for (const ObjectBox& item : getChildElements<BaseObject>(object, 0)) {
        if (!item || !item->isAttachedToRoot())
            continue;
        std::string itemIdentifier;
        if (lookupIdentifier(item.get(), itemIdentifier) && itemIdentifier == wanted)
            return index;
        ++index;
    }
    return -1;
}

} // namespace Ptv::MVXDataControl
