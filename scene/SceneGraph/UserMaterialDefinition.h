#pragma once

#include <string>

#include "scene/SceneGraph/MaterialDefinition.h"

namespace Ptv::SceneGraph {

/// A material of the scene, named by its id.
class UserMaterialDefinition : public MaterialDefinition
{
public:
    explicit UserMaterialDefinition(std::string id);
    ~UserMaterialDefinition() override;

    const std::string& getId() const { return m_id; }

private:
    std::string m_id;
};

} // namespace Ptv::SceneGraph
