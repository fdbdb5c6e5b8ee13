#pragma once

#include "scene/SceneGraph/Options.h"

#include <QObject>

namespace Ptv::SceneGraph {

/// The scene graph object that scene readers produce and scene holders share
/// through `std::shared_ptr`. This program carries no USD stage, so a scene
/// only keeps the options it was built with.
class Scene : public QObject
{
    Q_OBJECT

public:
    explicit Scene(const Options& options = Options());
    ~Scene() override;

    const Options& getOptions() const { return m_options; }

    /// Whether the scene's meshes use UDIM tiles (false until set).
    bool isUdim() const { return m_udim; }
    void setUdim(bool udim) { m_udim = udim; }

private:
    Options m_options;
    bool m_udim = false;
};

} // namespace Ptv::SceneGraph
