#pragma once

#include <QString>
#include <QtGlobal>

#include "data/DataPointerBox.h"

namespace Ptv::Core {
class ISettings;
}

namespace Ptv::MVXData::Content {
class ResourceScene;
}

namespace Ptv::SceneGraph {
struct SceneInfo;
}

namespace Ptv::MVXDataControl {

/// What identifies the mesh file a stored scene summary was computed from:
/// its name (without folder), size and modification time (ms since the
/// epoch, UTC).
struct SceneInfoCacheKey
{
    QString fileName;
    qint64 fileSize = 0;
    qint64 lastModifiedTime = 0;

    /// The key of the file at the path.
    static SceneInfoCacheKey ofFile(const QString& path);
    friend bool operator==(const SceneInfoCacheKey&, const SceneInfoCacheKey&) = default;
};

/// The summary of a scene resource's mesh stored in the resource's tree
/// under "sceneInfo/cachedSceneInfo" (version 3), read back while the mesh
/// file is the one it was computed from.
class SceneInfoCache
{
public:
    using ResourceBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ResourceScene>;

    /// The existing linked mesh file of the resource; empty for embedded or
    /// missing files and resources outside the live data tree.
    static QString getSceneResourceFilePath(const ResourceBox& resource);
    /// Replaces `info` by the stored summary when it is of version 3 and its
    /// key is the current file's; false otherwise. Reading changes nothing
    /// in the package.
    static bool readCachedSceneInfo(Ptv::SceneGraph::SceneInfo& info, const ResourceBox& resource);
    /// The key in the group "cacheKey" of the current group.
    static SceneInfoCacheKey readSceneInfoCacheKey(Ptv::Core::ISettings& settings);
    /// The summary in the group "sceneInfo" of the current group.
    static Ptv::SceneGraph::SceneInfo readSceneInfo(Ptv::Core::ISettings& settings);
};

} // namespace Ptv::MVXDataControl
