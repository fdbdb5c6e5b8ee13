#pragma once

#include "scene/SceneGraph/MaterialDefinition.h"

#include <memory>

namespace Ptv::SceneGraph {

/// The plain default material.
class BasisMaterialDefinition : public MaterialDefinition
{
public:
    BasisMaterialDefinition() = default;
    ~BasisMaterialDefinition() override;

    static std::shared_ptr<BasisMaterialDefinition> create();
    /// The one shared instance of the process.
    static const std::shared_ptr<BasisMaterialDefinition>& getShared();
};

} // namespace Ptv::SceneGraph
