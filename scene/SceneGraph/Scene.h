#pragma once

#include "scene/SceneGraph/Options.h"
#include "scene/SceneGraph/SceneInfo.h"

#include <QObject>

#include <string>

namespace Ptv::SceneGraph {

/// The scene graph object that scene readers produce and scene holders share
/// through `std::shared_ptr`. This program carries no USD stage, so a scene
/// keeps the options it was built with and the summary its reader stored
/// (all zero for a scene without one).
class Scene : public QObject
{
    Q_OBJECT

public:
    /// The layers of a root scene, each a scene of its own; 7 names none.
    enum LayerID : int
    {
        LayersLayer = 0,
        GeoLayer = 1,
        MaterialLayer = 2,
        LightLayer = 3,
        CameraLayer = 4,
        RenderLayer = 5,
        AssemblyLayer = 6,
        UndefinedLayer = 7
    };

    /// "layers", "geo", "material", "light", "camera", "render", "assembly",
    /// then "undefined" (also for any value outside 0 to 7).
    static const std::string& getLayerName(LayerID id);

    explicit Scene(const Options& options = Options());
    ~Scene() override;

    const Options& getOptions() const { return m_options; }

    /// Whether the scene's meshes use UDIM tiles (false until set).
    bool isUdim() const { return m_udim; }
    void setUdim(bool udim) { m_udim = udim; }

    /// The scene's summary (counts, unit scale, materials with their tiles).
    const SceneInfo& getSceneInfo() const { return m_sceneInfo; }
    /// Stores the summary the reader computed.
    void setSceneInfo(const SceneInfo& info) { m_sceneInfo = info; }

private:
    Options m_options;
    SceneInfo m_sceneInfo;
    bool m_udim = false;
};

} // namespace Ptv::SceneGraph
