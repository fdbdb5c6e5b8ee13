/*
 * Turns a set of cylinder dimensions into a scene. The constructor clamps the lengths and counts
 * once, and getRawScene passes the stored values to tessellateCylinder through a callback that
 * createPrimitiveScene takes to fill the mesh.
 */
#include "scene/SceneGraph/CylinderGenerator.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/entities/PrimitiveTessellation.h"

namespace Ptv::SceneGraph {

CylinderGenerator::CylinderGenerator(float radius,
                                     float height,
                                     GeneratorVector center,
                                     unsigned int heightSegments,
                                     unsigned int radialSegments,
                                     unsigned int capRings)
    : radius(clampGeneratorLength(radius))
    , height(clampGeneratorLength(height))
    , center(center)
    , heightSegments(heightSegments < 1 ? 1 : heightSegments)
    , radialSegments(radialSegments < 3 ? 3 : radialSegments)
    , capRings(capRings < 1 ? 1 : capRings)
{
}

std::shared_ptr<Scene> CylinderGenerator::getRawScene(const Options& options) const
{
    // QT_TRANSLATE_NOOP only marks the label; createPrimitiveScene translates it with QObject::tr,
    // so the context has to stay "QObject" for the lookup to match.
    return createPrimitiveScene(metersPerUnit, options, "cylinder", QT_TRANSLATE_NOOP("QObject", "Cylinder"),
                                [this](UsdGeomMesh& mesh) { tessellateCylinder(mesh, radius, height, heightSegments, radialSegments, capRings, center, true); });
}

} // namespace Ptv::SceneGraph
