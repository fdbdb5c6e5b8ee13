#pragma once

#include <memory>
#include <string>

#include "scene/SceneGraph/MaterialDefinition.h"

namespace Ptv::SceneGraph {

struct USDMaterialDescription;

/// A material of the scene, named by its id.
class UserMaterialDefinition : public MaterialDefinition
{
public:
    explicit UserMaterialDefinition(std::string id);
    ~UserMaterialDefinition() override;

    /// A definition named after the described material, labelled with its
    /// display name and coloured with its colour when it has them.
    static std::shared_ptr<UserMaterialDefinition> create(const USDMaterialDescription& description);

    const std::string& getId() const { return m_id; }

private:
    std::string m_id;
};

} // namespace Ptv::SceneGraph
