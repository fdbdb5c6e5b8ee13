#pragma once

#include <QString>
#include <QtGlobal>

#include "data/DataPointerBox.h"

namespace Ptv::Core {
class ISettings;
}

namespace Ptv::Data {
class ModificationContext;
}

namespace Ptv::MVXData::Content {
class ResourceScene;
}

namespace Ptv::SceneGraph {
struct MaterialColor;
struct SceneInfo;
} // namespace Ptv::SceneGraph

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
/// file is the one it was computed from. Counts are stored whole (64 bits);
/// array sizes read from a package only bound what is reserved, never what
/// is read.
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

    /// Stores the summary with the current file's key, replacing what the
    /// tree held under "sceneInfo": inside the running modification when a
    /// context is given, else as the undoable edit "Write new Tree values".
    /// False (nothing written) for an embedded or missing file or a
    /// resource outside the live data tree.
    static bool writeCachedSceneInfo(const ResourceBox& resource, const Ptv::SceneGraph::SceneInfo& info,
                                     Ptv::Data::ModificationContext* context);
    /// Writes the group "cacheKey" into the current group.
    static void writeSceneInfoCacheKey(const SceneInfoCacheKey& key, Ptv::Core::ISettings& settings);
    /// Writes the group "sceneInfo" into the current group.
    static void writeSceneInfo(const Ptv::SceneGraph::SceneInfo& info, Ptv::Core::ISettings& settings);

    /// "ColorRGBA(r,g,b,a)", each float with 9 significant digits.
    static QString colorToText(const Ptv::SceneGraph::MaterialColor& color);
    /// The colour of that text form; all zero when the text is not one.
    static Ptv::SceneGraph::MaterialColor colorFromText(const QString& text);
};

} // namespace Ptv::MVXDataControl
