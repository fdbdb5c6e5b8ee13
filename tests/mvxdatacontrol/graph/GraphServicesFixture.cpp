/*
 * Builds packages in memory for tests and fills them with graphs, resources in their different
 * storage forms, and scenes with material maps. The package is created by the constructor, and the
 * add functions put new objects into its content without history, so preparing data leaves nothing
 * to undo; a change that should go through the modifier uses edit. Scene data is built from the
 * outside in: a scene first, then a material map in it, then entries in that map. Free functions
 * beside it wait, replace files and encode embedded bytes.
 */
#include "GraphServicesFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/ResourceScene.h"
#include "core/VariantSettings.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/resources/SceneInfoCache.h"

namespace GraphServicesFixture {

using namespace Ptv::MVXData::Content;

// The condition is never true, so waitUntil uses up the whole time. This suits tests that must
// show that nothing happens.
void settle(int milliseconds)
{
    waitUntil([] { return false; }, milliseconds);
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a reader sees the old or
// the new content and never half of it. The folder is made first because QSaveFile does not create
// it. A short write skips the commit and returns false.
bool replaceFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// qCompress puts the uncompressed length in front of its data, so qUncompress can read the decoded
// base64 text without being told the size.
std::string embeddedText(const QByteArray& bytes)
{
    return qCompress(bytes).toBase64().toStdString();
}

Package::Package()
{
    package = services.addPackage("pkg", services.folder.filePath(QStringLiteral("pkg.mvx")));
}

Ptv::MVXData::Content::Graph* Package::addGraph(const std::string& identifier, unsigned int uid)
{
    auto* graph = new Ptv::MVXData::Content::Graph();
    graph->identifier.setValueNoHistory(identifier);
    graph->uid.setValueNoHistory(uid);
    package->content.pushBackNoHistory(graph);
    return graph;
}

Resource* Package::addFileResource(const QString& path)
{
    auto* resource = new Resource();
    resource->filepath.setValueNoHistory(path.toStdString());
    package->content.pushBackNoHistory(resource);
    return resource;
}

Resource* Package::addLinkedResource(const QString& fileName)
{
    auto* resource = new Resource();
    // This path differs from the copy's file name on purpose, so a result shows which of the two
    // was used.
    resource->filepath.setValueNoHistory("elsewhere/not_read.png");
    auto* copy = new ExternalCopy();
    copy->filename.setValueNoHistory(fileName.toStdString());
    resource->source.setNoHistory(copy);
    package->content.pushBackNoHistory(resource);
    return resource;
}

Resource* Package::addEmbeddedResource(const QByteArray& bytes)
{
    auto* resource = new Resource();
    auto* embedded = new BinEmbedded();
    // The length is that of the raw bytes, before compression and base64, so it does not match the
    // length of strdata.
    embedded->datalength.setValueNoHistory(static_cast<unsigned int>(bytes.size()));
    // Empty input is handled apart because qCompress returns a header even for no bytes, which
    // would leave text in strdata.
    embedded->strdata.setValueNoHistory(bytes.isEmpty() ? std::string() : embeddedText(bytes));
    resource->source.setNoHistory(embedded);
    package->content.pushBackNoHistory(resource);
    return resource;
}

ResourceScene* Package::addSceneResource(const std::string& format, const QByteArray& bytes)
{
    auto* resource = new ResourceScene();
    resource->format.setValueNoHistory(format);
    auto* embedded = new BinEmbedded();
    embedded->datalength.setValueNoHistory(static_cast<unsigned int>(bytes.size()));
    embedded->strdata.setValueNoHistory(bytes.isEmpty() ? std::string() : embeddedText(bytes));
    resource->source.setNoHistory(embedded);
    package->content.pushBackNoHistory(resource);
    return resource;
}

UVSetMaterialMap* Package::addMaterialMap(ResourceScene* scene, const std::string& materialName)
{
    SceneMaterialMapEntry* entry = nullptr;
    for (SceneMaterialMapEntry* existing : scene->sceneMaterialMap.items()) {
        if (existing->sceneMaterialName.value() == materialName)
            entry = existing;
    }
    // An entry is shared by material name: two calls with the same name give one entry holding two
    // maps.
    if (!entry) {
        entry = new SceneMaterialMapEntry();
        entry->sceneMaterialName.setValueNoHistory(materialName);
        scene->sceneMaterialMap.pushBackNoHistory(entry);
    }
    auto* map = new UVSetMaterialMap();
    entry->uvSetMaterialMapList.pushBackNoHistory(map);
    return map;
}

void Package::storeSceneSummary(ResourceScene* scene, const QString& meshPath, const std::string& materialName,
                                const std::string& uvTiles)
{
    auto settings = QSharedPointer<Ptv::Core::VariantSettings>::create();
    // The key is taken from the mesh file as it is now, so write the file before this call;
    // changing its size or time afterwards makes the stored key differ.
    const Ptv::MVXDataControl::SceneInfoCacheKey key = Ptv::MVXDataControl::SceneInfoCacheKey::ofFile(meshPath);
    settings->beginGroup(QStringLiteral("cachedSceneInfo"));
    settings->setValue(QStringLiteral("version"), 3);
    settings->beginGroup(QStringLiteral("cacheKey"));
    settings->setValue(QStringLiteral("fileName"), key.fileName);
    settings->setValue(QStringLiteral("fileSize"), key.fileSize);
    settings->setValue(QStringLiteral("lastModifiedTime"), key.lastModifiedTime);
    settings->endGroup();
    settings->beginGroup(QStringLiteral("sceneInfo"));
    settings->setValue(QStringLiteral("vertexCount"), 8);
    settings->beginWriteArray(QStringLiteral("materials"));
    settings->setArrayIndex(0);
    settings->setValue(QStringLiteral("materialId"), QString::fromStdString(materialName));
    settings->beginWriteArray(QStringLiteral("uvTileSets"));
    settings->setArrayIndex(0);
    settings->setValue(QStringLiteral("uvTiles"), QString::fromStdString(uvTiles));
    settings->endArray();
    settings->endArray();
    settings->endGroup();
    settings->endGroup();
    Ptv::MVXDataControl::TreeController(Ptv::MVXDataControl::TreeController::TreeBox(&scene->tree))
        .setValues(settings, Ptv::MVXDataControl::TreePath{"sceneInfo"}, false);
}

UVSetMaterialMapEntry* Package::addEntry(UVSetMaterialMap* map, const std::string& graphUrl, const std::string& uvTiles)
{
    auto* entry = new UVSetMaterialMapEntry();
    entry->material.mvxGraphUrl.setValueNoHistory(graphUrl);
    entry->uvTiles.setValueNoHistory(uvTiles);
    map->entries.pushBackNoHistory(entry);
    return entry;
}

// Unlike the add functions, this runs the change through the modifier as a named modification.
void Package::edit(const std::function<bool(Ptv::Data::ModificationContext&)>& function)
{
    services.modifier->executeModification(function, QStringLiteral("Test edit"));
}

} // namespace GraphServicesFixture
