#pragma once

#include <utility>
#include <vector>

#include "data/BaseObject.h"
#include "data/DataPointerBox.h"

namespace Ptv::MVXDataControl {

/// Where new content is placed: the parent object, the objects the placement
/// concerns (when not empty, the first one is the target) and the UV-set
/// material map in force (possibly empty). Every member is tracked.
struct PlacementTarget
{
    using Box = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    PlacementTarget() = default;
    PlacementTarget(Box parentBox, std::vector<Box> objectBoxes, Box map)
        : parent(std::move(parentBox))
        , objects(std::move(objectBoxes))
        , materialMap(std::move(map))
    {
    }

    /// The first object of the list, or the parent when the list is empty;
    /// null when that one is gone.
    Ptv::Data::BaseObject* targetObject() const { return objects.empty() ? parent.get() : objects.front().get(); }

    Box parent;
    std::vector<Box> objects;
    Box materialMap;
};

} // namespace Ptv::MVXDataControl
