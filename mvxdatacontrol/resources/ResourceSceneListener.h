#pragma once

#include <memory>
#include <string>

#include "core/LazySignal.h"
#include <boost/signals2/trackable.hpp>

#include <QMetaObject>

#include "data/DataPointerBox.h"
#include "data/ListenerDeaf.h"

namespace Ptv::Data {
class ModificationContext;
}

namespace Ptv::MVXData::Content {
class ResourceScene;
}

namespace Ptv::SceneGraph {
class Scene;
struct SceneInfo;
} // namespace Ptv::SceneGraph

namespace Ptv::SceneLoad {
class SceneRegistrationToken;
}

namespace Ptv::MVXDataControl {

class TreeController;

/// The scene id of a scene resource: the package's file uid, "/" and the
/// resource's uid; empty outside a package of the live data tree.
std::string buildSceneResourceId(const Ptv::MVXData::Content::ResourceScene* resource);

/// The scene the scene registry holds loaded under the id, loading it when
/// stale; null without a registry or when the id has no entry.
std::shared_ptr<Ptv::SceneGraph::Scene> findSceneResourceScene(const std::string& sceneId);

/// The controller side of a mesh scene resource, attached to it on demand
/// and dying with it. It registers a scene handler for the resource with
/// the scene registry (when one exists), hands out the resource's scene
/// summary (held in memory, read from the summary stored in the resource
/// while the mesh file is unchanged, or taken from the loaded scene and then
/// stored), announces when the registry invalidates the scene, and edits the
/// resource's UDIM flag.
class ResourceSceneListener : public Ptv::Data::ListenerDeaf, public boost::signals2::trackable
{
public:
    using ResourceBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ResourceScene>;

    /// The resource's listener, attached when absent; null for null.
    static ResourceSceneListener* getOrCreate(Ptv::MVXData::Content::ResourceScene* resource);
    static ResourceSceneListener* getOrCreate(const ResourceBox& resource);
    /// The attached listener, or null; attaches nothing.
    static ResourceSceneListener* find(const Ptv::MVXData::Content::ResourceScene* resource);

    ~ResourceSceneListener() override;

    /// Emitted after the held summary was dropped because the registry
    /// invalidated the resource's scene.
    Ptv::Core::LazySignal<void()> sceneInfoInvalidated;

    /// The summary, kept until the scene is invalidated: the one stored in
    /// the resource while it describes the current mesh file; else the one
    /// of the loaded scene, which is then stored (inside the given running
    /// modification, or as an undoable edit of its own when it is null).
    /// Without a loaded scene the summary is empty (all counts 0, no
    /// materials) and nothing is stored.
    const Ptv::SceneGraph::SceneInfo* getSceneInfo(Ptv::Data::ModificationContext* context);
    /// The registry invalidated a scene: when it is this resource's, drops
    /// the held summary and emits `sceneInfoInvalidated`.
    void onSceneInvalidated(const std::string& sceneId);

    /// The resource's "isUdim"; the resource must be alive.
    bool isUdim() const;
    /// "Set whether Mesh is Udim": one undoable edit per call.
    void setIsUdim(bool udim);

    const std::string& getSceneId() const { return m_sceneId; }
    const ResourceBox& getResource() const { return m_resource; }
    /// Whether a handler is registered with a scene registry.
    bool isRegistered() const { return m_token != nullptr; }

private:
    explicit ResourceSceneListener(Ptv::MVXData::Content::ResourceScene* resource);

    ResourceBox m_resource;
    std::unique_ptr<TreeController> m_tree;
    std::string m_sceneId;
    std::unique_ptr<Ptv::SceneGraph::SceneInfo> m_sceneInfo;
    std::shared_ptr<Ptv::SceneLoad::SceneRegistrationToken> m_token;
    QMetaObject::Connection m_invalidatedConnection;
};

} // namespace Ptv::MVXDataControl
