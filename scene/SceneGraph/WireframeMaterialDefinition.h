#pragma once

#include "scene/SceneGraph/MaterialDefinition.h"

#include <memory>

namespace Ptv::SceneGraph {

/// Wireframe display.
class WireframeMaterialDefinition : public MaterialDefinition
{
public:
    WireframeMaterialDefinition() = default;
    ~WireframeMaterialDefinition() override;

    static std::shared_ptr<WireframeMaterialDefinition> create();
    /// The one shared instance of the process.
    static const std::shared_ptr<WireframeMaterialDefinition>& getShared();
};

} // namespace Ptv::SceneGraph
