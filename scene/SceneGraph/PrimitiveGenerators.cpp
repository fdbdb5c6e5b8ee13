/*
 * Holds what the primitive generators share: argument clamping, the default material's names and
 * the path from a fill callback to a finished scene. createPrimitiveScene builds the stage first
 * and then wraps it in a Scene.
 */
#include "scene/SceneGraph/PrimitiveGenerators.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/sync/USDStageSettings.h"

#include <QObject>

#include <cmath>

namespace Ptv::SceneGraph {

float clampGeneratorLength(float value)
{
    // NaN needs its own test because comparing it with 0 is false. Positive infinity passes
    // unchanged.
    return std::isnan(value) || value < 0.0f ? 0.0f : value;
}

const std::string& getDefaultMaterialName()
{
    static const std::string name = "default";
    return name;
}

const std::string& getDefaultMaterialDisplayName()
{
    // Kept for the rest of the run: a translator installed later changes mesh labels, but not this
    // name.
    static const std::string name = QObject::tr("Default").toStdString();
    return name;
}

std::shared_ptr<Scene> createPrimitiveScene(double metersPerUnit, const Options& options, const char* meshName,
                                            const char* displayName, const std::function<void(UsdGeomMesh&)>& fill)
{
    UsdStageRefPtr stage = createUSDMeshStage(metersPerUnit, fill, meshName, QObject::tr(displayName).toStdString(),
                                              getDefaultMaterialName(), getDefaultMaterialDisplayName());
    return std::make_shared<Scene>(std::move(stage), options);
}

} // namespace Ptv::SceneGraph
