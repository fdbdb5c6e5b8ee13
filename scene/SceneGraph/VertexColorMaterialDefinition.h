#pragma once

#include "scene/SceneGraph/MaterialDefinition.h"

#include <memory>

namespace Ptv::SceneGraph {

/// The mesh's own vertex colours.
class VertexColorMaterialDefinition : public MaterialDefinition
{
public:
    VertexColorMaterialDefinition() = default;
    ~VertexColorMaterialDefinition() override;

    static std::shared_ptr<VertexColorMaterialDefinition> create();
    /// The one shared instance of the process.
    static const std::shared_ptr<VertexColorMaterialDefinition>& getShared();
};

} // namespace Ptv::SceneGraph
