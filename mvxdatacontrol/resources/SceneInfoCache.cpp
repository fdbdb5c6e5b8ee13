/*
 * Keeps a mesh summary inside the resource's own tree so that the mesh need not be loaded again to
 * get it. Writing puts a version, a key of the mesh file and the summary into one settings group,
 * then hands that to the tree. Reading copies the tree values out, and accepts the summary only if
 * the version matches and the key equals one freshly taken from the file. The read and write
 * helpers mirror each other group by group, so names and nesting must change on both sides
 * together.
 */
#include "mvxdatacontrol/resources/SceneInfoCache.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <sstream>

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include "core/ISettings.h"
#include "core/UVTileCoordinate.h"
#include "core/VariantSettings.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/TreeList.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/content/TreeEdits.h"
#include "mvxdatacontrol/content/TreeSettings.h"
#include "mvxdatacontrol/graph/ResourceResolver.h"
#include "mvxdatacontrol/resources/ResourceListener.h"
#include "scene/SceneGraph/SceneInfo.h"
#include "scene/SceneGraph/UserMaterialDefinition.h"

namespace Ptv::MVXDataControl {

namespace {

/// Array sizes read from the package are bounded by what a scene can hold
/// in practice before anything is reserved.
constexpr int sceneInfoReserveLimit = 4096;

// Paired by index with sceneInfoCountMembers: entry 1 here, "faceCount", is read into and written
// from the second member there. Both lists must keep the same order and length. A renamed key
// makes counts stored under the former name read as 0.
const char* const sceneInfoCountKeys[] = {"vertexCount",          "faceCount",           "usdGeomMeshCount",
                                          "usdGeomSubsetCount",   "usdCameraCount",      "usdLuxDomeLightCount",
                                          "usdOtherLightCount"};

/// The number of elements to read from an array whose stored size is
/// `size`: elements hold nothing unless stored, so a size from a hostile
/// package is bounded by the number of elements the package holds (with
/// room for elements stored empty).
int sceneInfoArrayCount(Ptv::Core::ISettings& settings, int size)
{
    // Must run after beginReadArray, so that the groups counted are the array's elements. With 3
    // stored elements, a size of 1000000 becomes 3 + 4096 = 4099, and a size of -5 becomes 0.
    const qsizetype stored = settings.childGroups().size();
    return int(std::clamp<qsizetype>(size, 0, stored + sceneInfoReserveLimit));
}

/// The seven counts of a summary, in the order of their keys.
constexpr std::uint64_t Ptv::SceneGraph::SceneInfo::*sceneInfoCountMembers[] = {
    &Ptv::SceneGraph::SceneInfo::vertexCount,        &Ptv::SceneGraph::SceneInfo::faceCount,
    &Ptv::SceneGraph::SceneInfo::usdGeomMeshCount,   &Ptv::SceneGraph::SceneInfo::usdGeomSubsetCount,
    &Ptv::SceneGraph::SceneInfo::usdCameraCount,     &Ptv::SceneGraph::SceneInfo::usdLuxDomeLightCount,
    &Ptv::SceneGraph::SceneInfo::usdOtherLightCount};

/// A float as a stream writes it with 9 significant digits (10 for the
/// largest finite magnitude).
std::string sceneInfoFloatText(float value)
{
    std::ostringstream out;
    // Nine significant digits are enough to get the same float back: 0.1f is written as
    // 0.100000001, and 1.0f simply as 1. The largest float would round up to 3.40282347e+38, just
    // above the float range, while ten digits give 3.402823466e+38, which stays within it.
    out << std::setprecision(std::fabs(value) == FLT_MAX ? 10 : 9) << value;
    return out.str();
}

} // namespace

SceneInfoCacheKey SceneInfoCacheKey::ofFile(const QString& path)
{
    // Only file metadata is consulted, never the content. As the folder is left out, a mesh moved
    // elsewhere still matches while its name, size and modification time stay the same.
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
    // A resolver of another type and a file that does not exist both give an empty path, which
    // reading and writing take as "no cache possible".
    return resolver && resolver->resolvedFileExists() ? resolver->getFilePath() : QString();
}

bool SceneInfoCache::readCachedSceneInfo(Ptv::SceneGraph::SceneInfo& info, const ResourceBox& resource)
{
    const QString path = getSceneResourceFilePath(resource);
    if (path.isEmpty())
        return false;
    // Read from a copy of the stored values: reading leaves the package as
    // it is (no group is made for a missing one).
    auto* group =
        dynamic_cast<Ptv::MVXData::Content::TreeList*>(TreeEdits::lookup(resource->tree, {"sceneInfo"}));
    // Covers both a missing entry and one that is not a list; either counts as a cache miss.
    if (!group)
        return false;
    Ptv::Core::VariantSettings settings(Qt::CaseSensitive);
    settings.setValues(TreeSettings(TreeSettings::TreeBox(&group->children)).values());
    settings.beginGroup(QStringLiteral("cachedSceneInfo"));
    // A missing version reads as 0 and fails here, and the key is then not even read. The number
    // must equal the one writeCachedSceneInfo stores; raise both together when the layout changes,
    // so that older summaries are computed anew.
    const bool current = settings.value(QStringLiteral("version"), 0).toInt() == 3 &&
                         readSceneInfoCacheKey(settings) == SceneInfoCacheKey::ofFile(path);
    // On a miss `info` is left untouched.
    if (current)
        info = readSceneInfo(settings);
    settings.endGroup();
    return current;
}

SceneInfoCacheKey SceneInfoCache::readSceneInfoCacheKey(Ptv::Core::ISettings& settings)
{
    // Missing values give an empty name and zeros. That never equals the key of an existing file,
    // whose name is not empty, so an incomplete key is a miss.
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
    // Expects the settings to stand in the group that holds "sceneInfo" and leaves them there
    // again. Absent values fall back to 0 or empty text, so a partial summary still reads without
    // an error.
    Ptv::SceneGraph::SceneInfo info;
    settings.beginGroup(QStringLiteral("sceneInfo"));
    for (std::size_t i = 0; i < std::size(sceneInfoCountKeys); ++i)
        info.*sceneInfoCountMembers[i] = settings.value(QLatin1String(sceneInfoCountKeys[i]), 0).toULongLong();
    info.metersPerSceneUnit = settings.value(QStringLiteral("metersPerSceneUnit"), 0.0).toDouble();

    const int materials = sceneInfoArrayCount(settings, settings.beginReadArray(QStringLiteral("materials")));
    // Reserves for at most 4096 entries up front; a longer list grows as its elements are read.
    info.materials.reserve(std::size_t(qBound(0, materials, sceneInfoReserveLimit)));
    for (int i = 0; i < materials; ++i) {
        settings.setArrayIndex(i);
        auto definition = std::make_shared<Ptv::SceneGraph::UserMaterialDefinition>(
            settings.value(QStringLiteral("materialId")).toString().toUtf8().toStdString());
        definition->setColor(colorFromText(settings.value(QStringLiteral("materialColor")).toString()));
        definition->setLabel(settings.value(QStringLiteral("materialLabel")).toString());
        auto material = std::make_shared<Ptv::SceneGraph::SceneInfo::MaterialInfo>(std::move(definition));
        // This array is nested in the current material's element, so its size and indexes are
        // apart from those of the outer one.
        const int sets = sceneInfoArrayCount(settings, settings.beginReadArray(QStringLiteral("uvTileSets")));
        material->uvTileSets.reserve(std::size_t(qBound(0, sets, sceneInfoReserveLimit)));
        for (int k = 0; k < sets; ++k) {
            settings.setArrayIndex(k);
            const std::vector<Ptv::Core::UVTileCoordinate> tiles =
                Ptv::Core::UVTileCoordinate::listFromString(settings.value(QStringLiteral("uvTiles")).toString().toStdString());
            // The list becomes an ordered set, so tiles repeated in the text are kept once.
            material->uvTileSets.emplace_back(tiles.begin(), tiles.end());
        }
        // Has to close before the next round: setArrayIndex would otherwise move within the tile
        // sets and not on to the next material.
        settings.endArray();
        // An element stored without values still adds a material, with empty id and label, so
        // positions match those of the written list.
        info.materials.push_back(std::move(material));
    }
    settings.endArray();
    settings.endGroup();
    return info;
}

bool SceneInfoCache::writeCachedSceneInfo(const ResourceBox& resource, const Ptv::SceneGraph::SceneInfo& info,
                                          Ptv::Data::ModificationContext* context)
{
    // Without a usable file there is no key to check the summary against later, so nothing is
    // stored.
    const QString path = getSceneResourceFilePath(resource);
    if (path.isEmpty())
        return false;
    auto settings = QSharedPointer<Ptv::Core::VariantSettings>::create(Qt::CaseSensitive);
    settings->beginGroup(QStringLiteral("cachedSceneInfo"));
    settings->setValue(QStringLiteral("version"), 3);
    // The key is taken from the file as it is now, at the time of writing, and not from when the
    // scene was loaded.
    writeSceneInfoCacheKey(SceneInfoCacheKey::ofFile(path), *settings);
    writeSceneInfo(info, *settings);
    settings->endGroup();
    TreeController tree(TreeController::TreeBox(&resource->tree));
    if (context)
        tree.setValuesInContext(settings, *context, TreePath{"sceneInfo"}, false);
    else
        tree.setValues(settings, TreePath{"sceneInfo"}, false);
    return true;
}

void SceneInfoCache::writeSceneInfoCacheKey(const SceneInfoCacheKey& key, Ptv::Core::ISettings& settings)
{
    settings.beginGroup(QStringLiteral("cacheKey"));
    settings.setValue(QStringLiteral("fileName"), key.fileName);
    settings.setValue(QStringLiteral("fileSize"), key.fileSize);
    settings.setValue(QStringLiteral("lastModifiedTime"), key.lastModifiedTime);
    settings.endGroup();
}

void SceneInfoCache::writeSceneInfo(const Ptv::SceneGraph::SceneInfo& info, Ptv::Core::ISettings& settings)
{
    settings.beginGroup(QStringLiteral("sceneInfo"));
    for (std::size_t i = 0; i < std::size(sceneInfoCountKeys); ++i)
        settings.setValue(QLatin1String(sceneInfoCountKeys[i]), qulonglong(info.*sceneInfoCountMembers[i]));
    settings.setValue(QStringLiteral("metersPerSceneUnit"), info.metersPerSceneUnit);
    settings.beginWriteArray(QStringLiteral("materials"));
    for (std::size_t i = 0; i < info.materials.size(); ++i) {
        settings.setArrayIndex(int(i));
        const std::shared_ptr<Ptv::SceneGraph::SceneInfo::MaterialInfo>& material = info.materials[i];
        const auto* definition =
            material ? dynamic_cast<const Ptv::SceneGraph::UserMaterialDefinition*>(material->material.get()) : nullptr;
        // A null entry or a material of another type writes no values, but the index has already
        // moved on. With such an entry at 1, the materials at 0 and 2 keep their positions.
        if (!definition)
            continue;
        // The id passes through UTF-8 here and in readSceneInfo, so non-ASCII ids survive the
        // round trip.
        settings.setValue(QStringLiteral("materialId"), QString::fromUtf8(definition->getId()));
        settings.setValue(QStringLiteral("materialColor"), colorToText(definition->getColor()));
        settings.setValue(QStringLiteral("materialLabel"), definition->getLabel());
        settings.beginWriteArray(QStringLiteral("uvTileSets"));
        for (std::size_t k = 0; k < material->uvTileSets.size(); ++k) {
            settings.setArrayIndex(int(k));
            const std::set<Ptv::Core::UVTileCoordinate>& tiles = material->uvTileSets[k];
            // A set iterates in sorted order, so equal tile sets give equal text.
            settings.setValue(QStringLiteral("uvTiles"),
                              QString::fromStdString(Ptv::Core::UVTileCoordinate::listToString({tiles.begin(), tiles.end()})));
        }
        settings.endArray();
    }
    settings.endArray();
    settings.endGroup();
}

QString SceneInfoCache::colorToText(const Ptv::SceneGraph::MaterialColor& color)
{
    // Opaque orange (1, 0.5, 0, 1) becomes "ColorRGBA(1,0.5,0,1)". colorFromText relies on this
    // prefix, the commas and the closing bracket.
    const std::string text = "ColorRGBA(" + sceneInfoFloatText(color.r) + "," + sceneInfoFloatText(color.g) + "," +
                             sceneInfoFloatText(color.b) + "," + sceneInfoFloatText(color.a) + ")";
    return QString::fromStdString(text);
}

Ptv::SceneGraph::MaterialColor SceneInfoCache::colorFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QLatin1String prefix("ColorRGBA(");
    if (!trimmed.startsWith(prefix) || !trimmed.endsWith(QLatin1Char(')')))
        return {};
    // Takes what lies between the brackets: "ColorRGBA(1,0.5,0,1)" has 20 characters and a prefix
    // of 10, so the 9 from position 10 on, "1,0.5,0,1", are split into four parts.
    const QStringList parts = trimmed.mid(prefix.size(), trimmed.size() - prefix.size() - 1).split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    float values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toFloat(&ok);
        // One unreadable component rejects the whole colour, so a half-parsed one is never
        // returned.
        if (!ok)
            return {};
    }
    return {values[0], values[1], values[2], values[3]};
}

} // namespace Ptv::MVXDataControl
