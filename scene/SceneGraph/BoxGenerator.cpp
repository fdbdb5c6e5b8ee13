/*
 * Turns a stored size and centre into a scene, leaving the scene set-up to the shared primitive
 * helper and supplying only the tessellation.
 */
#include "scene/SceneGraph/BoxGenerator.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/entities/PrimitiveTessellation.h"

namespace Ptv::SceneGraph {

BoxGenerator::BoxGenerator(GeneratorVector size, GeneratorVector center)
    : size(size)
    , center(center)
{
}

std::shared_ptr<Scene> BoxGenerator::getRawScene(const Options& options) const
{
    // `QT_TRANSLATE_NOOP` merely marks "Box" for translation; the untranslated text is passed on.
    return createPrimitiveScene(metersPerUnit, options, "box", QT_TRANSLATE_NOOP("QObject", "Box"),
                                [this](UsdGeomMesh& mesh) { tessellateBox(mesh, size, center, false, true); });
}

} // namespace Ptv::SceneGraph
