#pragma once

#include <utility>
#include <vector>

#include "data/BaseObject.h"
#include "data/DataPointerBox.h"

namespace Ptv::MVXDataControl {

/// A data object shown through a chain of instance nodes: the object (a
/// graph, or a node or node output inside one), the objects through which it
/// is reached (when not empty, the first decides the root graph) and the
/// UV-set material map in force (possibly empty).
struct GraphInstanceContext
{
    using Box = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    GraphInstanceContext() = default;
    GraphInstanceContext(Box objectBox, std::vector<Box> path, Box map)
        : object(std::move(objectBox))
        , instancePath(std::move(path))
        , materialMap(std::move(map))
    {
    }

    /// The object that decides the graph: the first of the instance path,
    /// or the object when the path is empty; null when that one is gone.
    Ptv::Data::BaseObject* targetObject() const
    {
        return instancePath.empty() ? object.get() : instancePath.front().get();
    }

    Box object;
    std::vector<Box> instancePath;
    Box materialMap;
};

} // namespace Ptv::MVXDataControl
