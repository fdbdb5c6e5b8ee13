#pragma once

#include <memory>

#include <QByteArray>
#include <QMutex>
#include <QString>

#include "data/DataPointerBox.h"
#include "data/ListenerDeaf.h"
#include "scene/SceneLoad/SceneHandler.h"

namespace Ptv::MVXData::Content {
class ResourceScene;
}

namespace Ptv::MVXDataControl {

class Resolver;

/// The scene handler of a scene resource of a package (a mesh file linked
/// or embedded, or a predefined primitive named by its content in the
/// format "scene_primitive"). It answers the scene registry from a snapshot
/// of the resource's source (format, bytes, file path, whether it has a
/// source, UDIM flag) that it keeps current by following the resource's
/// resolver and its "isUdim" flag, and announces `newVersionAvailable` when
/// the source changed. A change of "isUdim" also reaches the scene that the
/// scene registry holds under the resource's scene id. The snapshot is guarded by a mutex of its own, so the
/// registry may hash and load from other threads.
class ResourceSceneHandler : public Ptv::SceneLoad::SceneHandler, public Ptv::Data::ListenerDeaf
{
    Q_OBJECT
public:
    using ResourceBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ResourceScene>;

    /// What the handler knows of the resource.
    struct SceneSource
    {
        QByteArray format;
        QByteArray content;
        QString filePath;
        bool hasSource = false;
        bool isUdim = false;

        friend bool operator==(const SceneSource&, const SceneSource&) = default;
    };

    /// The resource must be alive.
    explicit ResourceSceneHandler(const ResourceBox& resource);
    ~ResourceSceneHandler() override;

    /// MurmurHash3 (x86, 32 bits, seed 0) of the embedded or linked bytes,
    /// or of the file of a resource without source (0 when it is missing).
    std::uint64_t computeContentHash() const override;
    /// True while the resource exists.
    bool isValid() override;
    std::shared_ptr<Ptv::SceneGraph::Scene> loadScene(
        const Ptv::SceneGraph::Options& options, const QSharedPointer<Ptv::SceneLoad::SceneLoaderMgr>& loaderMgr,
        const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress) override;

    /// A copy of the snapshot.
    SceneSource getSource() const;

private:
    struct Impl;

    void connectResolver();
    bool readSource(SceneSource& source);
    void onResolverChanged();
    void onIsUdimChanged();

    std::unique_ptr<Impl> m_impl;
    mutable QMutex m_mutex;
    ResourceBox m_resource;
    SceneSource m_source;
};

} // namespace Ptv::MVXDataControl
