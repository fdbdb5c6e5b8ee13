#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>
#include <boost/signals2/trackable.hpp>

#include "data/DataPointerBox.h"
#include "data/ListenerDeaf.h"

namespace Ptv::Data {
class ModificationContext;
}

namespace Ptv::MVXData::Content {
class ResourceScene;
}

namespace Ptv::SceneGraph {
struct SceneInfo;
}

namespace Ptv::MVXDataControl {

/// The controller side of a mesh scene resource, attached to it on demand
/// and dying with it: its scene id, its UDIM flag and its scene summary,
/// read from the summary stored in the resource while the mesh file is
/// unchanged (nothing is computed or stored here: no scene registry loads
/// scenes in this program), and the signal telling that the summary went
/// stale.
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

    /// Emitted after the held summary was dropped.
    boost::signals2::signal<void()> sceneInfoInvalidated;

    /// The summary, kept until it is dropped: the stored one while the mesh
    /// file is the one it describes, else an empty one (all counts 0, no
    /// materials). The context is that of a running edit, if any.
    const Ptv::SceneGraph::SceneInfo* getSceneInfo(Ptv::Data::ModificationContext* context);
    /// Drops the held summary (the scene was loaded again) and tells so.
    void invalidateSceneInfo();

    /// The resource's "isUdim"; the resource must be alive.
    bool isUdim() const;
    /// The package's file uid, "/" and the resource's uid; empty outside a
    /// package.
    const std::string& getSceneId() const { return m_sceneId; }
    const ResourceBox& getResource() const { return m_resource; }

private:
    explicit ResourceSceneListener(Ptv::MVXData::Content::ResourceScene* resource);

    ResourceBox m_resource;
    std::string m_sceneId;
    std::unique_ptr<Ptv::SceneGraph::SceneInfo> m_sceneInfo;
};

} // namespace Ptv::MVXDataControl
