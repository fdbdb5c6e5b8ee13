#include "mvxdatacontrol/resources/SceneInfoCache.h"

#include <QDateTime>
#include <QFileInfo>

#include "core/ISettings.h"
#include "core/UVTileCoordinate.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/TreeList.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/content/TreeEdits.h"
#include "mvxdatacontrol/graph/ResourceResolver.h"
#include "mvxdatacontrol/resources/ResourceListener.h"
#include "scene/SceneGraph/SceneInfo.h"
#include "scene/SceneGraph/UserMaterialDefinition.h"

namespace Ptv::MVXDataControl {

namespace {

/// Array sizes read from the package are bounded by what a scene can hold
/// in practice before anything is reserved.
constexpr int sceneInfoReserveLimit = 4096;

} // namespace

SceneInfoCacheKey SceneInfoCacheKey::ofFile(const QString& path)
{
    const QFileInfo info(path);
    SceneInfoCacheKey key;
    key.fileName = info.fileName();
    key.fileSize = info.size();
    key.lastModifiedTime = info.lastModified().toMSecsSinceEpoch();
    return key;
}

QString SceneInfoCache::getSceneResourceFilePath(const ResourceBox& resource)
{
    if (!resource || !resource->isAttachedToRoot())
        return QString();
    ResourceListener* listener = ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource.get()));
    if (!listener)
        return QString();
    const ResourceListener::ResolverHandle handle = listener->getResolver(Ptv::Core::UVTileCoordinate::invalid());
    auto* resolver = dynamic_cast<ResourceResolver*>(handle->get());
    return resolver && resolver->resolvedFileExists() ? resolver->getFilePath() : QString();
}

bool SceneInfoCache::readCachedSceneInfo(Ptv::SceneGraph::SceneInfo& info, const ResourceBox& resource)
{
    const QString path = getSceneResourceFilePath(resource);
    if (path.isEmpty())
        return false;
    // A missing group is not made here: reading leaves the package as it is.
    const auto* group =
        dynamic_cast<const Ptv::MVXData::Content::TreeList*>(TreeEdits::lookup(resource->tree, {"sceneInfo"}));
    if (!group)
        return false;
    const QSharedPointer<Ptv::Core::ISettings> settings =
        TreeController(TreeController::TreeBox(&resource->tree)).getValues(TreePath{"sceneInfo"});
    settings->beginGroup(QStringLiteral("cachedSceneInfo"));
    const bool current = settings->value(QStringLiteral("version"), 0).toInt() == 3 &&
                         readSceneInfoCacheKey(*settings) == SceneInfoCacheKey::ofFile(path);
    if (current)
        info = readSceneInfo(*settings);
    settings->endGroup();
    return current;
}

SceneInfoCacheKey SceneInfoCache::readSceneInfoCacheKey(Ptv::Core::ISettings& settings)
{
    SceneInfoCacheKey key;
    settings.beginGroup(QStringLiteral("cacheKey"));
    key.fileName = settings.value(QStringLiteral("fileName")).toString();
    key.fileSize = settings.value(QStringLiteral("fileSize"), 0).toLongLong();
    key.lastModifiedTime = settings.value(QStringLiteral("lastModifiedTime"), 0).toLongLong();
    settings.endGroup();
    return key;
}

Ptv::SceneGraph::SceneInfo SceneInfoCache::readSceneInfo(Ptv::Core::ISettings& settings)
{
    Ptv::SceneGraph::SceneInfo info;
    settings.beginGroup(QStringLiteral("sceneInfo"));
    const auto count = [&settings](const char* key) {
        return std::uint64_t(settings.value(QLatin1String(key), 0).toUInt());
    };
    info.vertexCount = count("vertexCount");
    info.faceCount = count("faceCount");
    info.usdGeomMeshCount = count("usdGeomMeshCount");
    info.usdGeomSubsetCount = count("usdGeomSubsetCount");
    info.usdCameraCount = count("usdCameraCount");
    info.usdLuxDomeLightCount = count("usdLuxDomeLightCount");
    info.usdOtherLightCount = count("usdOtherLightCount");
    info.metersPerSceneUnit = settings.value(QStringLiteral("metersPerSceneUnit"), 0.0).toDouble();

    const int materials = settings.beginReadArray(QStringLiteral("materials"));
    info.materials.reserve(std::size_t(qBound(0, materials, sceneInfoReserveLimit)));
    for (int i = 0; i < materials; ++i) {
        settings.setArrayIndex(i);
        auto definition = std::make_shared<Ptv::SceneGraph::UserMaterialDefinition>(
            settings.value(QStringLiteral("materialId")).toString().toStdString());
        definition->setLabel(settings.value(QStringLiteral("materialLabel")).toString());
        auto material = std::make_shared<Ptv::SceneGraph::SceneInfo::MaterialInfo>(std::move(definition));
        const int sets = settings.beginReadArray(QStringLiteral("uvTileSets"));
        material->uvTileSets.reserve(std::size_t(qBound(0, sets, sceneInfoReserveLimit)));
        for (int k = 0; k < sets; ++k) {
            settings.setArrayIndex(k);
            const std::vector<Ptv::Core::UVTileCoordinate> tiles =
                Ptv::Core::UVTileCoordinate::listFromString(settings.value(QStringLiteral("uvTiles")).toString().toStdString());
            material->uvTileSets.emplace_back(tiles.begin(), tiles.end());
        }
        settings.endArray();
        info.materials.push_back(std::move(material));
    }
    settings.endArray();
    settings.endGroup();
    return info;
}

} // namespace Ptv::MVXDataControl
