// A live package in a registered packages list with resources made for the
// graph services tests, and helpers to wait for file-system reports.
#pragma once

#include <functional>
#include <string>

#include <QByteArray>
#include <QString>

#include "support/TestSupport.h"
#include "../PackagesListFixture.h"

namespace Ptv::MVXData::Content {
class Graph;
class Resource;
class ResourceScene;
class UVSetMaterialMap;
class UVSetMaterialMapEntry;
} // namespace Ptv::MVXData::Content

namespace GraphServicesFixture {

/// Runs the event loop until the condition holds or the time is up.
using TestSupport::waitUntil;
/// Lets late reports come in.
void settle(int milliseconds = 200);
/// Writes the file beside its place and renames it over (one report).
bool replaceFile(const QString& path, const QByteArray& bytes);

/// Base64 of the compressed bytes, as packages store embedded data.
std::string embeddedText(const QByteArray& bytes);

/// Services, one live package and factories of its resources.
class Package
{
public:
    Package();

    /// Appends an empty graph with the identifier and uid.
    Ptv::MVXData::Content::Graph* addGraph(const std::string& identifier = "g", unsigned int uid = 20);
    /// A resource without source whose file path is the given one.
    Ptv::MVXData::Content::Resource* addFileResource(const QString& path);
    /// A resource linked to a copy named by the given file name.
    Ptv::MVXData::Content::Resource* addLinkedResource(const QString& fileName);
    /// A resource holding the bytes embedded (`datalength` their size).
    Ptv::MVXData::Content::Resource* addEmbeddedResource(const QByteArray& bytes);
    /// A scene resource of the format with embedded bytes (none when empty).
    Ptv::MVXData::Content::ResourceScene* addSceneResource(const std::string& format, const QByteArray& bytes);

    /// Appends a UV-set material map for the material (a new scene material
    /// entry) as the map of the next UV set of that entry.
    static Ptv::MVXData::Content::UVSetMaterialMap* addMaterialMap(Ptv::MVXData::Content::ResourceScene* scene,
                                                                   const std::string& materialName);
    /// Stores in the scene resource a summary of the mesh file (as it is now)
    /// in which the material covers the tiles (text form) in its first UV
    /// set.
    static void storeSceneSummary(Ptv::MVXData::Content::ResourceScene* scene, const QString& meshPath,
                                  const std::string& materialName, const std::string& uvTiles);
    /// Appends an entry for the graph URL with the tiles text.
    static Ptv::MVXData::Content::UVSetMaterialMapEntry* addEntry(Ptv::MVXData::Content::UVSetMaterialMap* map,
                                                                  const std::string& graphUrl,
                                                                  const std::string& uvTiles);

    /// Runs one undoable edit through the data modifier.
    void edit(const std::function<bool(Ptv::Data::ModificationContext&)>& function);

    QString path(const QString& name) const { return services.folder.filePath(name); }

    PackagesListFixture::Services services;
    Ptv::MVXData::Content::Package* package = nullptr;
};

} // namespace GraphServicesFixture
