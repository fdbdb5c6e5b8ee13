#pragma once

#include "scene/SceneGraph/MaterialDefinition.h"

#include "module/ColorRGBA.h"

#include <memory>

namespace Ptv::SceneGraph {

/// One colour over the whole surface. The tag colour stays unset.
class UniformColorMaterialDefinition : public MaterialDefinition
{
public:
    explicit UniformColorMaterialDefinition(const Module::ColorRGBA& uniformColor);
    ~UniformColorMaterialDefinition() override;

    const Module::ColorRGBA& getUniformColor() const { return m_uniformColor; }

    static std::shared_ptr<UniformColorMaterialDefinition> create(const Module::ColorRGBA& uniformColor);
    /// The shared instances of (1, 0, 0, 1), (0, 1, 0, 1) and (0, 0, 1, 1).
    static const std::shared_ptr<UniformColorMaterialDefinition>& getRed();
    static const std::shared_ptr<UniformColorMaterialDefinition>& getGreen();
    static const std::shared_ptr<UniformColorMaterialDefinition>& getBlue();

private:
    Module::ColorRGBA m_uniformColor;
};

} // namespace Ptv::SceneGraph
