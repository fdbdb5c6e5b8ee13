/*
 * Fixes the sphere's parameters at construction and hands `createPrimitiveScene` a callback that
 * tessellates the mesh from them.
 */
#include "scene/SceneGraph/SphereGenerator.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/entities/PrimitiveTessellation.h"

namespace Ptv::SceneGraph {

// Counts below the minimum are raised, larger ones kept: 1 latitude and 2 longitudes become 2 and
// 3.
SphereGenerator::SphereGenerator(float radius,
                                 unsigned int latitudeCount,
                                 unsigned int longitudeCount,
                                 GeneratorVector center)
    : radius(clampGeneratorLength(radius))
    , latitudeCount(latitudeCount < 2 ? 2 : latitudeCount)
    , longitudeCount(longitudeCount < 3 ? 3 : longitudeCount)
    , center(center)
{
}

std::shared_ptr<Scene> SphereGenerator::getRawScene(const Options& options) const
{
    // The callback reads the fields through `this`, so a field changed after construction shapes
    // the next scene.
    return createPrimitiveScene(metersPerUnit, options, "sphere", QT_TRANSLATE_NOOP("QObject", "Sphere"),
                                [this](UsdGeomMesh& mesh) { tessellateSphere(mesh, radius, latitudeCount, longitudeCount, center, true); });
}

} // namespace Ptv::SceneGraph
