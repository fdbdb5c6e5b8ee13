#pragma once

#include <cstdint>
#include <vector>

#include <Eigen/Core>

#include "scene/entities/EntityComponent.h"

namespace Ptv::SceneGraph {

class SceneVisitor;

/// How an entity is shown: the base of the mesh and environment display
/// components, holding the visibility flag. Its subclasses announce their
/// own parameters through a second `parameterChanged` signal of their own.
class DisplayComponent : public EntityComponent
{
    Q_OBJECT
public:
    enum ParameterId : std::int32_t
    {
        All = 0,
        IsVisible = 1
    };

    DisplayComponent();
    ~DisplayComponent() override;

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    /// Takes the visibility of another display component.
    void copyFrom(const EntityComponent* other) override;
    /// 1 when visible, 0 otherwise.
    std::uint64_t hash() const override;
    /// Shows the component to a scene visitor.
    virtual void accept(SceneVisitor& visitor) = 0;

    /// The global transforms (with the geometric transform) of the owning
    /// entity's location; an empty list without owner or location.
    const std::vector<Eigen::Matrix4f>& getGlobalTransforms() const;
    /// The first of them; the identity without owner or location.
    Eigen::Matrix4f getGlobalTransform() const;

    static const char* getParameterName(ParameterId id);

Q_SIGNALS:
    void parameterChanged(Ptv::SceneGraph::DisplayComponent::ParameterId id);

private:
    bool m_visible = true;
};

} // namespace Ptv::SceneGraph

Q_DECLARE_METATYPE(Ptv::SceneGraph::DisplayComponent::ParameterId)
