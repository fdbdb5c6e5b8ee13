// The package controller's lookups of one direct item of a package or
// folder.

#include "mvxdatacontrol/package/PackageController.h"

#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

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
    else if (auto* resource = dynamic_cast<const Resource*>(item)) {
        // A resource's identifier comes from its listener. The listener is asked for with a box of
        // a non-const object, hence the cast; without a listener the item counts as having no
        // identifier.
        const ResourceListener* listener =
            ResourceListener::getOrCreate(ResourceListener::ResourceBox(const_cast<Resource*>(resource)));
        if (!listener)
            return false;
        identifier = listener->getIdentifier().toStdString();
        return true;
    } else if (auto* group = dynamic_cast<const Group*>(item))
        named = group;
    if (!named)
        return false;
    identifier = named->identifier.value();
    return true;
}

using DataTools::contentOf;

} // namespace

// The result is a position among the items attached to the root, not in the raw list: with A
// detached and B and C attached, looking up C gives 1. The first match wins, and -1 means that
// none matched.
int PackageController::indexOfChildElement(const ObjectBox& object, const QString& identifier)
{
    const std::string wanted = identifier.toStdString();
    int index = 0;
    for (const ObjectBox& item : getChildElements<BaseObject>(object, 0)) {
        if (!item || !item->isAttachedToRoot())
            continue;
        std::string itemIdentifier;
        // An attached item without a lookup identifier never matches but still takes up a
        // position, because the counter below moves on for it.
        if (lookupIdentifier(item.get(), itemIdentifier) && itemIdentifier == wanted)
            return index;
        ++index;
    }
    return -1;
}

ResourceListener* PackageController::findLinkedResource(const ObjectBox& object, const std::string& type,
                                                         const QString& format, const QString& filePath)
{
    // An object without content has no children to search, so the answer is null.
    const Content* content = contentOf(object.get());
    if (!content)
        return nullptr;
    ResourceListener* found = nullptr;
    content->forEachChild([&](BaseObject* item) {
        auto* resource = dynamic_cast<Resource*>(item);
        ResourceListener* listener = resource ? ResourceListener::getOrCreate(ResourceBox(resource)) : nullptr;
        // Only a resource without a source qualifies, and type, format and path must all agree.
        // The path is compared by plain equality here, not through the canonical form used for
        // package files.
        if (listener && !listener->hasSource() && listener->getResourceType() == type &&
            listener->getFormat() == format && listener->getFilePath() == filePath)
            found = listener;
        return found != nullptr;
    });
    return found;
}

} // namespace Ptv::MVXDataControl
