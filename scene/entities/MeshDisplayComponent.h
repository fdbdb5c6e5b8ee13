#pragma once

#include <cstdint>
#include <memory>

#include "scene/entities/DisplayComponent.h"
#include "scene/entities/MeshSubdivision.h"

namespace Ptv::SceneGraph {

/// The display component of a mesh entity: the program's own subdivision
/// settings (carried, copied and hashed, not interpreted) and a mirror of
/// the four subdivision attributes of the USD mesh it stands for.
class MeshDisplayComponent : public DisplayComponent
{
    Q_OBJECT
public:
    enum ParameterId : std::int32_t
    {
        All = 0,
        SubdivisionMethod = 1,
        SubdivisionLength = 2,
        SubdivisionNumber = 3,
        USDSubdivisionScheme = 4,
        USDInterpolateBoundaryMethod = 5,
        USDFaceVaryingLinearInterpolationMethod = 6,
        USDTriangleSubdivisionRule = 7
    };

    MeshDisplayComponent();
    ~MeshDisplayComponent() override;

    std::int32_t getSubdivisionMethod() const { return m_subdivisionMethod; }
    float getSubdivisionLength() const { return m_subdivisionLength; }
    std::int32_t getSubdivisionNumber() const { return m_subdivisionNumber; }
    SubdivisionScheme getUSDSubdivisionScheme() const { return m_usdSubdivisionScheme; }
    InterpolateBoundaryMethod getUSDInterpolateBoundaryMethod() const { return m_usdInterpolateBoundaryMethod; }
    FaceVaryingLinearInterpolationMethod getUSDFaceVaryingLinearInterpolationMethod() const
    {
        return m_usdFaceVaryingLinearInterpolationMethod;
    }
    TriangleSubdivisionRule getUSDTriangleSubdivisionRule() const { return m_usdTriangleSubdivisionRule; }

    /// Each setter stores a different value, announces it and answers
    /// false; an equal value answers true and announces nothing.
    bool setSubdivisionMethod(std::int32_t value);
    bool setSubdivisionLength(float value);
    bool setSubdivisionNumber(std::int32_t value);
    bool setUSDSubdivisionScheme(SubdivisionScheme value);
    bool setUSDInterpolateBoundaryMethod(InterpolateBoundaryMethod value);
    bool setUSDFaceVaryingLinearInterpolationMethod(FaceVaryingLinearInterpolationMethod value);
    bool setUSDTriangleSubdivisionRule(TriangleSubdivisionRule value);

    /// The visibility of any display component, then the three program
    /// settings of a mesh display component; the USD mirror is not copied.
    void copyFrom(const EntityComponent* other) override;
    /// Visibility and the program settings; the USD mirror does not enter.
    std::uint64_t hash() const override;
    void accept(SceneVisitor& visitor) override;

    static const char* getParameterName(ParameterId id);

    /// A component mirroring the mesh's four subdivision attributes (USD's
    /// fallbacks when not authored; none for an invalid mesh).
    static std::unique_ptr<MeshDisplayComponent> create(const UsdGeomMesh& mesh);

Q_SIGNALS:
    void parameterChanged(Ptv::SceneGraph::MeshDisplayComponent::ParameterId id);

private:
    std::int32_t m_subdivisionMethod = 0;
    float m_subdivisionLength = 10.0f;
    std::int32_t m_subdivisionNumber = 1;
    SubdivisionScheme m_usdSubdivisionScheme = SubdivisionScheme::None;
    InterpolateBoundaryMethod m_usdInterpolateBoundaryMethod = InterpolateBoundaryMethod::None;
    FaceVaryingLinearInterpolationMethod m_usdFaceVaryingLinearInterpolationMethod =
        FaceVaryingLinearInterpolationMethod::None;
    TriangleSubdivisionRule m_usdTriangleSubdivisionRule = TriangleSubdivisionRule::None;
};

} // namespace Ptv::SceneGraph

Q_DECLARE_METATYPE(Ptv::SceneGraph::MeshDisplayComponent::ParameterId)
