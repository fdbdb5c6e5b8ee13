/*
 * Stores a mesh's display settings in two groups that are treated differently. The program's own
 * settings are copied and hashed together with the visibility inherited from the display
 * component, while the USD values are filled from a mesh at creation and stay out of both. Every
 * setter compares, stores and then signals, and its answer tells the caller whether the value was
 * already there.
 */
#include "scene/entities/MeshDisplayComponent.h"

#include "scene/SceneGraph/SceneVisitor.h"
#include "scene/entities/ComponentHash.h"

namespace Ptv::SceneGraph {

namespace {

const int meshDisplayParameterIdType =
    qRegisterMetaType<MeshDisplayComponent::ParameterId>("Ptv::SceneGraph::MeshDisplayComponent::ParameterId");

} // namespace

MeshDisplayComponent::MeshDisplayComponent()
{
    Q_UNUSED(meshDisplayParameterIdType);
}

MeshDisplayComponent::~MeshDisplayComponent() = default;

const char* MeshDisplayComponent::getParameterName(ParameterId id)
{
    switch (id) {
    case All:
        return "all";
    case SubdivisionMethod:
        return "subdivision_method";
    case SubdivisionLength:
        return "subdivision_length";
    case SubdivisionNumber:
        return "subdivision_number";
    case USDSubdivisionScheme:
        return "usd_subdivision_scheme";
    case USDInterpolateBoundaryMethod:
        return "usd_interpolate_boundary_method";
    case USDFaceVaryingLinearInterpolationMethod:
        return "usd_face_varying_linear_interpolation_method";
    case USDTriangleSubdivisionRule:
        return "usd_triangle_subdivision_rule";
    }
    return "";
}

bool MeshDisplayComponent::setSubdivisionMethod(std::int32_t value)
{
    if (value == m_subdivisionMethod)
        return true;
    m_subdivisionMethod = value;
    Q_EMIT parameterChanged(SubdivisionMethod);
    return false;
}

bool MeshDisplayComponent::setSubdivisionLength(float value)
{
    // A NaN compares unequal even to itself, so setting it again stores it, signals and answers
    // false each time.
    if (value == m_subdivisionLength)
        return true;
    m_subdivisionLength = value;
    Q_EMIT parameterChanged(SubdivisionLength);
    return false;
}

bool MeshDisplayComponent::setSubdivisionNumber(std::int32_t value)
{
    if (value == m_subdivisionNumber)
        return true;
    m_subdivisionNumber = value;
    Q_EMIT parameterChanged(SubdivisionNumber);
    return false;
}

// This setter and the three after it change only the mirror in this component; nothing is written
// back to the USD mesh.
bool MeshDisplayComponent::setUSDSubdivisionScheme(SubdivisionScheme value)
{
    if (value == m_usdSubdivisionScheme)
        return true;
    m_usdSubdivisionScheme = value;
    Q_EMIT parameterChanged(USDSubdivisionScheme);
    return false;
}

bool MeshDisplayComponent::setUSDInterpolateBoundaryMethod(InterpolateBoundaryMethod value)
{
    if (value == m_usdInterpolateBoundaryMethod)
        return true;
    m_usdInterpolateBoundaryMethod = value;
    Q_EMIT parameterChanged(USDInterpolateBoundaryMethod);
    return false;
}

bool MeshDisplayComponent::setUSDFaceVaryingLinearInterpolationMethod(FaceVaryingLinearInterpolationMethod value)
{
    if (value == m_usdFaceVaryingLinearInterpolationMethod)
        return true;
    m_usdFaceVaryingLinearInterpolationMethod = value;
    Q_EMIT parameterChanged(USDFaceVaryingLinearInterpolationMethod);
    return false;
}

bool MeshDisplayComponent::setUSDTriangleSubdivisionRule(TriangleSubdivisionRule value)
{
    if (value == m_usdTriangleSubdivisionRule)
        return true;
    m_usdTriangleSubdivisionRule = value;
    Q_EMIT parameterChanged(USDTriangleSubdivisionRule);
    return false;
}

void MeshDisplayComponent::copyFrom(const EntityComponent* other)
{
    const auto* mesh = dynamic_cast<const MeshDisplayComponent*>(other);
    // The source may be another kind of display component, or null; the base class then decides
    // what can be taken over.
    if (!mesh) {
        DisplayComponent::copyFrom(other);
        return;
    }
    // Read in full before any setter runs, as a listener may alter or destroy the source during
    // the copy. The visibility is set here directly, so the base class's copy is not called as
    // well.
    const bool visible = mesh->isVisible();
    const std::int32_t method = mesh->m_subdivisionMethod;
    const float length = mesh->m_subdivisionLength;
    const std::int32_t number = mesh->m_subdivisionNumber;
    runWhileAlive({[&] { setVisible(visible); }, [&] { setSubdivisionMethod(method); },
                   [&] { setSubdivisionLength(length); }, [&] { setSubdivisionNumber(number); }});
}

std::uint64_t MeshDisplayComponent::hash() const
{
    // Starts from the base class's hash, so a change that alters that one enters here too. Two
    // components that differ only in their USD mirror hash alike.
    std::uint64_t h = hashCombine(0, DisplayComponent::hash());
    h = hashCombine(h, hashInt32(m_subdivisionMethod));
    h = hashCombine(h, hashFloat(m_subdivisionLength));
    h = hashCombine(h, hashInt32Bytes(m_subdivisionNumber));
    return h;
}

void MeshDisplayComponent::accept(SceneVisitor& visitor)
{
    // Double dispatch: the virtual call has already found the concrete type, and the visitor
    // receives it without a cast.
    visitor.visitMeshDisplayComponent(*this);
}

std::unique_ptr<MeshDisplayComponent> MeshDisplayComponent::create(const UsdGeomMesh& mesh)
{
    auto component = std::make_unique<MeshDisplayComponent>();
    // Reads the mesh once; later edits of its attributes do not reach the component. The mirror
    // fields start as None, so for an invalid mesh these four calls find equal values and change
    // nothing.
    component->setUSDSubdivisionScheme(getUSDMeshSubdivisionScheme(mesh));
    component->setUSDInterpolateBoundaryMethod(getUSDMeshInterpolateBoundaryMethod(mesh));
    component->setUSDFaceVaryingLinearInterpolationMethod(getUSDMeshFaceVaryingLinearInterpolationMethod(mesh));
    component->setUSDTriangleSubdivisionRule(getUSDMeshTriangleSubdivisionRule(mesh));
    return component;
}

} // namespace Ptv::SceneGraph
