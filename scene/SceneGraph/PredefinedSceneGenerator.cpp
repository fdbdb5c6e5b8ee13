/*
 * Builds the list of ready-made primitives, pairing each identifier with a configured generator
 * and a label. No scene is made here: a caller gets one by calling getRawScene on an entry's
 * generator.
 */
#include "scene/SceneGraph/PredefinedSceneGenerator.h"

#include <QObject>

#include "scene/SceneGraph/BoxGenerator.h"
#include "scene/SceneGraph/CylinderGenerator.h"
#include "scene/SceneGraph/PlaneGenerator.h"
#include "scene/SceneGraph/SphereGenerator.h"

namespace Ptv::SceneGraph {

std::vector<PredefinedSceneGenerator> getPredefinedSceneGenerators()
{
    // The single-precision 0.01, widened: scenes measure in centimetres.
    const double centimetres = static_cast<double>(0.01f);
    std::vector<PredefinedSceneGenerator> list;
    list.reserve(5);
    const auto add = [&list, centimetres](const char* id, std::shared_ptr<ISceneGenerator> generator,
                                          const QString& label) {
        // Set on the generator before it is listed, since getRawScene reads the scale when called
        // and would otherwise use the default of 1.0.
        generator->metersPerUnit = centimetres;
        list.push_back({id, std::move(generator), label});
    };
    const GeneratorVector zero{0.0f, 0.0f, 0.0f};
    add("cube", std::make_shared<BoxGenerator>(GeneratorVector{100.0f, 100.0f, 100.0f}, GeneratorVector{0.0f, 50.0f, 0.0f}),
        QObject::tr("Cube"));
    // The centre's 100 is half of the height 200; the two numbers belong together when the size
    // changes.
    add("cylinder", std::make_shared<CylinderGenerator>(50.0f, 200.0f, GeneratorVector{0.0f, 100.0f, 0.0f}, 50, 72, 1),
        QObject::tr("Cylinder"));
    add("plane", std::make_shared<PlaneGenerator>(100.0f, 100.0f, 0, 0, zero, zero), QObject::tr("Plane"));
    add("plane_hires", std::make_shared<PlaneGenerator>(100.0f, 100.0f, 256, 256, zero, zero),
        QObject::tr("Plane (hi-res)"));
    add("sphere", std::make_shared<SphereGenerator>(50.0f, 72, 40, GeneratorVector{0.0f, 50.0f, 0.0f}),
        QObject::tr("Sphere"));
    // Labels were translated during this call, so a list already returned keeps its language.
    return list;
}

} // namespace Ptv::SceneGraph
