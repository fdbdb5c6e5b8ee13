/*
 * Turns a width, a depth and two segment counts into a plane scene. The constructor clamps these
 * values, and getRawScene hands them to tessellatePlane through the callback given to
 * createPrimitiveScene.
 */
#include "scene/SceneGraph/PlaneGenerator.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/entities/PrimitiveTessellation.h"

namespace Ptv::SceneGraph {

// A segment count of 0 becomes 1, so the built-in "plane", made with 0 and 0, gets a single
// segment each way.
PlaneGenerator::PlaneGenerator(float width,
                               float depth,
                               unsigned int segmentsX,
                               unsigned int segmentsZ,
                               GeneratorVector first,
                               GeneratorVector second)
    : width(clampGeneratorLength(width))
    , depth(clampGeneratorLength(depth))
    , segmentsX(segmentsX < 1 ? 1 : segmentsX)
    , segmentsZ(segmentsZ < 1 ? 1 : segmentsZ)
    , first(first)
    , second(second)
{
}

std::shared_ptr<Scene> PlaneGenerator::getRawScene(const Options& options) const
{
    return createPrimitiveScene(metersPerUnit, options, "plane", QT_TRANSLATE_NOOP("QObject", "Plane"),
                                [this](UsdGeomMesh& mesh) { tessellatePlane(mesh, width, depth, segmentsX, segmentsZ, true); });
}

} // namespace Ptv::SceneGraph
