#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXData::Content {
class Function;
class Graph;
class Group;
class Package;
class Resource;
class Tree;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class CompGraphController;
class FunctionController;
class GroupController;
class ResourceListener;

/// The controller of one loaded package, shared by whoever holds it and
/// created on demand by the package's listener; also the walks and lookups
/// over the items of the packages list, of packages and of folders.
class PackageController
{
public:
    using PackageBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>;
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;
    using ElementCallback = std::function<bool(const Ptv::Data::BaseObject*)>;

    /// Bound to the package of the box; called by the package's listener.
    explicit PackageController(const PackageBox& package);
    virtual ~PackageController();
    PackageController(const PackageController&) = delete;
    PackageController& operator=(const PackageController&) = delete;

    const PackageBox& getPackage() const { return m_package; }

    /// The controller of the package that holds the object (the object
    /// itself when it is a package); null for an empty box or an object
    /// outside every package.
    static QSharedPointer<PackageController> get(const ObjectBox& object);
    /// The same for a box that holds the package itself.
    static QSharedPointer<PackageController> getForPackage(const PackageBox& package);

    /// Pre-order walk: the callback gets the object itself (also null), then,
    /// while the depth has not reached 0, the packages of the packages list,
    /// or the items of a package's or folder's content, each walked with the
    /// depth less one (a negative depth walks every level). Other objects
    /// have no items here. False when the callback stopped the walk.
    static bool forEachChildElement(const Ptv::Data::BaseObject* object, const ElementCallback& callback, int depth);

    /// The items below the boxed object that are T, in walk order, the
    /// object itself left out: depth 0 the direct items, 1 also those of the
    /// direct sub-folders, -1 every level.
    template <typename T>
    static QList<Ptv::Data::DataPointerBox<T>> getChildElements(const ObjectBox& object, int depth);

    /// The number of direct items of a package or folder.
    static int getChildElementCount(const ObjectBox& object);
    /// The direct item at the index, or an empty box when it is out of range.
    static ObjectBox getChildElement(const ObjectBox& object, int index);
    /// The position of the direct item (graph, function graph, resource or
    /// folder) with exactly this identifier, counting only the items attached
    /// to the packages-list root; -1 when none matches.
    static int indexOfChildElement(const ObjectBox& object, const QString& identifier);
    /// The listener of the first direct resource of the package or folder
    /// that refers to the file where it lies (neither copied nor embedded)
    /// with exactly this type, format and file path; null when there is
    /// none. Folders are not entered.
    static ResourceListener* findLinkedResource(const ObjectBox& object, const std::string& type,
                                                const QString& format, const QString& filePath);

    // ---- Adding items (each add is one undoable edit) ----------------------
    //
    // The parent is the box of a package or of a folder of a package. The
    // item gets a uid no item of the package holds and the requested
    // identifier (or the default of its kind) made valid and unique among
    // the parent's items. A position below the number of items inserts
    // before that item; any other (AppendPosition among them) appends. Each
    // answers the controller (or listener) of the new item: null, or empty,
    // when nothing was added.

    using GraphBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>;
    using FunctionBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Function>;
    using GroupBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Group>;
    using ResourceBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Resource>;
    static constexpr std::uint64_t AppendPosition = ~std::uint64_t(0);

    /// A compositing graph ("Vessium_graph" by default); its controller,
    /// owned by the graph.
    static CompGraphController* addGraph(const ObjectBox& parent, const QString& identifier, std::uint64_t position);
    /// A function graph ("Vessium_Function_graph" by default).
    static QSharedPointer<FunctionController> addFunction(const ObjectBox& parent, const QString& identifier,
                                                          std::uint64_t position);
    /// A folder ("Untitled_Folder" by default).
    static QSharedPointer<GroupController> addGroup(const ObjectBox& parent, const QString& identifier,
                                                    std::uint64_t position);
    /// A resource that refers to the file where it lies ("Untitled_Resource"
    /// by default; a scene resource for the type "scene"). The listener is
    /// null for a package outside the packages list (the resource is added
    /// all the same).
    static ResourceListener* addLinkedResource(const ObjectBox& parent, const std::string& type, const QString& format,
                                               const QString& identifier, const QString& filePath,
                                               std::uint64_t position);
    /// A resource whose source is a copy of the file in the package's
    /// resources folder. Nothing is added when the file cannot be copied.
    static ResourceListener* addExternalLinkedResource(const ObjectBox& parent, const std::string& type,
                                                       const QString& format, const QString& identifier,
                                                       const QString& filePath, std::uint64_t position);
    /// A resource whose bytes are stored in the package; an empty format is
    /// "SVG" for the type "svg".
    static ResourceListener* addBinEmbeddedResource(const ObjectBox& parent, const std::string& type,
                                                    const QString& identifier, const QByteArray& data,
                                                    const QString& format, const QString& filePath,
                                                    std::uint64_t position);
    /// The folder the path names under the parent, added at the end when
    /// missing.
    static QSharedPointer<GroupController> getOrAddGroup(const ObjectBox& parent, const QString& path);
    /// The folder the object URL designates relative to the object, or empty.
    static GroupBox getGroupFromUrl(const ObjectBox& object, const QString& url);
    /// The package or folder whose items hold the item, or empty.
    static ObjectBox getParentElement(const ObjectBox& item);
    static bool isGraph(const ObjectBox& object);
    static bool isFunction(const ObjectBox& object);
    static bool isGroup(const ObjectBox& object);
    static bool isResource(const ObjectBox& object);

    // ---- The controller's package ---------------------------------------------

    /// The package's identifier (empty once the package died).
    const std::string& getIdentifier() const;
    /// The absolute form of the file path the packages list records for the
    /// package; empty when none is recorded.
    QString getFilePath() const;
    /// The file name of `getFilePath`.
    QString getFileName() const;
    /// The package's metadata tree.
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Tree> getMetadata() const;
    /// The file name of the package's first dependency with the uid, or
    /// empty.
    std::string getDependencyFilename(std::uint32_t uid) const;

private:
    static GraphBox addGraphItem(const ObjectBox& parent, const QString& identifier, std::uint64_t position);
    static FunctionBox addFunctionItem(const ObjectBox& parent, const QString& identifier, std::uint64_t position);
    static GroupBox addGroupItem(const ObjectBox& parent, const QString& identifier, std::uint64_t position);
    static GroupBox getOrAddGroupItem(const ObjectBox& parent, const QString& path);
    static ResourceListener* listenerOf(const ResourceBox& resource);

    PackageBox m_package;
};

template <typename T>
QList<Ptv::Data::DataPointerBox<T>> PackageController::getChildElements(const ObjectBox& object, int depth)
{
    QList<Ptv::Data::DataPointerBox<T>> result;
    const Ptv::Data::BaseObject* start = object.get();
    forEachChildElement(
        start,
        [&](const Ptv::Data::BaseObject* element) {
            if (element && element != start) {
                if (auto* typed = dynamic_cast<const T*>(element))
                    result.append(Ptv::Data::DataPointerBox<T>(const_cast<T*>(typed)));
            }
            return true;
        },
        depth == -1 ? -1 : depth + 1);
    return result;
}

} // namespace Ptv::MVXDataControl
