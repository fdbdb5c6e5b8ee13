#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "scene/entities/EntityComponent.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/UsdGeomImageable.h"
#include "platform/usd/UsdTimeCode.h"

namespace Ptv::SceneGraph {

/// Where an entity is: its local transform relative to a parent location,
/// a geometric transform applied to its own content only, optional instance
/// transforms, and the links of a tree of locations. The global transforms
/// (parent · local · instance · geometric, column vectors) are computed on
/// request and cached, with and without the geometric transform, until a
/// change at or above the location invalidates them.
///
/// The tree stays a forest: `setParent` refuses a parent that is the
/// location itself or one of its descendants.
class LocationComponent : public EntityComponent
{
    Q_OBJECT
public:
    enum ParameterId : std::int32_t
    {
        All = 0,
        Parent = 1,
        LocalTransform = 2,
        GeometricTransform = 3
    };

    using Matrices = std::vector<Eigen::Matrix4f>;

    /// Cached global transforms of one kind.
    struct GlobalTransformCache
    {
        bool valid = false;
        Matrices transforms;
    };

    LocationComponent();
    /// Detaches every child (each becomes a root and announces "parent"),
    /// then leaves its own parent; a listener's exception at these
    /// announcements stops there and is logged.
    ~LocationComponent() override;

    LocationComponent* getParent() const { return m_parent; }
    const Eigen::Matrix4f& getLocalTransform() const { return m_localTransform; }
    const Eigen::Matrix4f& getGeometricTransform() const { return m_geometricTransform; }
    const Matrices& getInstanceTransforms() const { return m_instanceTransforms; }

    /// Re-parents the location at the head of the new parent's children
    /// (null detaches) and announces `Parent`; nothing happens for the
    /// current parent, nor for the location itself or one of its
    /// descendants (the tree would become a cycle), nor for a parent being
    /// destroyed.
    void setParent(LocationComponent* parent);
    void setLocalTransform(const Eigen::Matrix4f& transform);
    void setGeometricTransform(const Eigen::Matrix4f& transform);
    /// Replaces the instance transforms (an empty list counts as one
    /// identity) and invalidates the cached global transforms; announces
    /// nothing.
    void setInstanceTransforms(Matrices transforms);

    /// The direct children, most recently attached first.
    std::vector<LocationComponent*> getChildren() const;
    /// Calls the function on each direct child in that order until it
    /// answers false.
    void forEachChild(const std::function<bool(LocationComponent*)>& fn) const;

    /// max(1, instances) × (the parent's count, 1 without parent) global
    /// transforms, instance by instance; the list lives as long as the
    /// component and is refilled when recomputed.
    const Matrices& getGlobalTransforms(bool withGeometricTransform) const;
    /// The first of those transforms.
    const Eigen::Matrix4f& getGlobalTransform(bool withGeometricTransform) const;

    /// Takes the local and geometric transforms and the instance transforms
    /// of another location; the place in the tree is not copied.
    void copyFrom(const EntityComponent* other) override;
    /// Local, geometric transform, the parent's address and the instance
    /// transforms; children do not enter it.
    std::uint64_t hash() const override;

    static const char* getParameterName(ParameterId id);

    /// A root location holding the prim's world transform at the time as
    /// its local transform.
    static std::unique_ptr<LocationComponent> create(const UsdGeomImageable& imageable, UsdTimeCode time);

Q_SIGNALS:
    void parameterChanged(Ptv::SceneGraph::LocationComponent::ParameterId id);

private:
    void unlinkFromParent();
    /// Marks both caches of this location and of its descendants invalid,
    /// stopping below a location whose caches are both invalid already
    /// (its descendants then are too).
    void invalidateGlobalTransform();
    /// Makes the cache without the geometric transform of this location and
    /// of its ancestors valid, top down.
    void validateTransformsWithoutGeometry() const;
    void computeCache(int index) const;

    Eigen::Matrix4f m_localTransform = Eigen::Matrix4f::Identity();
    Eigen::Matrix4f m_geometricTransform = Eigen::Matrix4f::Identity();
    LocationComponent* m_parent = nullptr;
    LocationComponent* m_previousSibling = nullptr;
    LocationComponent* m_nextSibling = nullptr;
    LocationComponent* m_firstChild = nullptr;
    Matrices m_instanceTransforms;
    /// 0: with the geometric transform, 1: without.
    mutable GlobalTransformCache m_caches[2];
    /// Set while the location is destroyed: it takes no children then.
    bool m_ending = false;
};

} // namespace Ptv::SceneGraph

Q_DECLARE_METATYPE(Ptv::SceneGraph::LocationComponent::ParameterId)
