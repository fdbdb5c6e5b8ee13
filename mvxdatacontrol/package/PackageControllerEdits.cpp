// The package controller's additions of items as undoable edits, and the
// questions about its package.

#include "mvxdatacontrol/package/PackageController.h"
#include "core/PathNames.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/Tree.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/FunctionController.h"
#include "mvxdatacontrol/graph/GroupController.h"
#include "mvxdatacontrol/package/PackageUrlPrefix.h"
#include "mvxdatacontrol/resources/ResourceListener.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

namespace Ptv::MVXDataControl {

namespace {

using Ptv::Data::BaseObject;
using Ptv::Data::ModificationContext;
using namespace Ptv::MVXData::Content;

QString undoText(const char* text)
{
    // The context string is part of the translation key. With no translation under it, Qt gives
    // back the source text unchanged.
    return QCoreApplication::translate("PackageController", text);
}

/// Whether a package can store a new resource's type, format and path as
/// they are: one it cannot is refused before anything is made (or copied).
bool isStorableResource(const std::string& type, const QString& format, const QString& filePath)
{
    return isStorableText(type) && isStorableText(format) && isStorableText(filePath);
}

/// Runs the creation as one modification through the data modifier (never
/// merged with another edit) and answers what it created.
template <typename T, typename Create>
Ptv::Data::DataPointerBox<T> runAdd(const PackageController::ObjectBox& parent, const QString& text, Create&& create)
{
    BaseObject* parentObject = parent.get();
    // An empty box, or no modifier component below, ends in an empty result without the creation
    // ever being called.
    if (!parentObject)
        return {};
    const QSharedPointer<Ptv::Data::DataModifierAsync> modifier =
        Ptv::Core::ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>();
    if (!modifier)
        return {};
    // Filled from inside the modification and read right after it, so this relies on the callback
    // having run by the time executeModification returns. The lambdas also capture locals by
    // reference, which must not be used after that point.
    T* created = nullptr;
    modifier->executeModification(
        [&](ModificationContext& context) {
            created = create(context, *parentObject);
            // A creation that made nothing reports false to the modifier, and the box answered
            // below is then empty.
            return created != nullptr;
        },
        text, QString());
    return Ptv::Data::DataPointerBox<T>(created);
}

/// The requested identifier, or the default one, made unique under the
/// parent before the edit.
QString identifierFor(const PackageController::ObjectBox& parent, const QString& requested, const char* fallback)
{
    // An empty request with kDefaultGroup sends "Untitled_Folder" through the same uniqueness step
    // as a name given by the caller, so a default is a starting point and not necessarily the
    // final identifier.
    return DataTools::getUniqueIdentifier(parent, requested.isEmpty() ? QString::fromLatin1(fallback) : requested);
}

/// Where the data controller places the item: before the item at the
/// position, or at the end for any other position.
std::uint64_t placeAmongItems(const BaseObject& parent, std::uint64_t position)
{
    const Ptv::MVXData::Content::Content* items = DataTools::contentOf(&parent);
    // With three items, position 1 stays 1 and inserts before the second item, while 3, 4 or
    // AppendPosition all become AppendIndex. A parent without a content list also gives
    // AppendIndex. The add methods call this inside the modification, so the size compared is the
    // one at the time of the edit.
    return items && position < items->size() ? position : DataController::AppendIndex;
}

const char kDefaultGraph[] = "Vessium_graph";
const char kDefaultFunction[] = "Vessium_Function_graph";
const char kDefaultGroup[] = "Untitled_Folder";
const char kDefaultResource[] = "Untitled_Resource";

} // namespace

PackageController::GraphBox PackageController::addGraphItem(const ObjectBox& parent, const QString& identifier,
                                                            std::uint64_t position)
{
    // The identifier is settled before runAdd tests the parent, so getUniqueIdentifier is also
    // handed an empty parent box. The same order holds for the other kinds of item.
    const QString unique = identifierFor(parent, identifier, kDefaultGraph);
    return runAdd<Graph>(parent, QString(), [&](ModificationContext& context, BaseObject& object) {
        return DataController::createGraph(context, object, unique, QString(), placeAmongItems(object, position));
    });
}

PackageController::FunctionBox PackageController::addFunctionItem(const ObjectBox& parent,
                                                                   const QString& identifier, std::uint64_t position)
{
    const QString unique = identifierFor(parent, identifier, kDefaultFunction);
    return runAdd<Function>(parent, QString(), [&](ModificationContext& context, BaseObject& object) {
        return DataController::createFunction(context, object, unique, QString(), placeAmongItems(object, position));
    });
}

PackageController::GroupBox PackageController::addGroupItem(const ObjectBox& parent, const QString& identifier,
                                                            std::uint64_t position)
{
    const QString unique = identifierFor(parent, identifier, kDefaultGroup);
    return runAdd<Group>(parent, QString(), [&](ModificationContext& context, BaseObject& object) {
        return DataController::createGroup(context, object, unique, QString(), placeAmongItems(object, position));
    });
}

ResourceListener* PackageController::addLinkedResource(const ObjectBox& parent, const std::string& type,
                                                      const QString& format, const QString& identifier,
                                                      const QString& filePath, std::uint64_t position)
{
    // Refusal comes first, so the caller gets null with no identifier computed and no modification
    // started.
    if (!isStorableResource(type, format, filePath))
        return {};
    const QString unique = identifierFor(parent, identifier, kDefaultResource);
    return listenerOf(runAdd<Resource>(
        parent, undoText("Add Linked Resource"), [&](ModificationContext& context, BaseObject& object) {
            Resource* resource = DataController::createResource(context, object, unique, type, format.toStdString(),
                                                                filePath, placeAmongItems(object, position));
            // Set through the same context as the creation, so that the resource and its path
            // belong to one modification and are undone together.
            if (resource)
                resource->filepath.setValue(context, Ptv::Core::PathNames::bytes(filePath));
            return resource;
        }));
}

ResourceListener* PackageController::addExternalLinkedResource(const ObjectBox& parent, const std::string& type,
                                                              const QString& format, const QString& identifier,
                                                              const QString& filePath, std::uint64_t position)
{
    if (!isStorableResource(type, format, filePath))
        return {};
    const QString unique = identifierFor(parent, identifier, kDefaultResource);
    // The copy is made before the edit and stays when the edit is undone. A
    // file that could not be copied gives no resource: it would name a copy
    // that is not there.
    const QString copy = DataTools::copyToPackageResources(parent, filePath, false);
    if (copy.isEmpty())
        return {};
    return listenerOf(runAdd<Resource>(
        parent, undoText("Add Linked Resource"), [&](ModificationContext& context, BaseObject& object) {
            // Both paths are handed over: filePath is the file the caller named, copy is the one
            // made in the package's resources folder. The copy was made outside the lambda, so
            // nothing in here touches the disk on behalf of this method.
            Resource* resource = DataController::createLinkedResource(context, object, unique, type,
                                                                      format.toStdString(), filePath, copy,
                                                                      placeAmongItems(object, position));
            // The path recorded here is that of the original file, not of the copy, which reaches
            // the resource only through the creation call above.
            if (resource)
                resource->filepath.setValue(context, Ptv::Core::PathNames::bytes(filePath));
            return resource;
        }));
}

ResourceListener* PackageController::addBinEmbeddedResource(const ObjectBox& parent, const std::string& type,
                                                           const QString& identifier, const QByteArray& data,
                                                           const QString& format, const QString& filePath,
                                                           std::uint64_t position)
{
    if (!isStorableResource(type, format, filePath))
        return {};
    const QString unique = identifierFor(parent, identifier, kDefaultResource);
    // Only an empty format with exactly the type "svg" is filled in: "svg" with "" stores "SVG",
    // "svg" with "abc" stores "abc", and any other type with "" keeps the empty format. The
    // comparison is case-sensitive, so "SVG" as a type gets no default.
    const std::string storedFormat = format.isEmpty() && type == "svg" ? std::string("SVG") : format.toStdString();
    return listenerOf(runAdd<Resource>(
        parent, undoText("Add Embedded Resource"), [&](ModificationContext& context, BaseObject& object) {
            Resource* resource =
                DataController::createEmbeddedResource(context, object, unique, type, storedFormat, data,
                                                       placeAmongItems(object, position));
            // The path is only recorded. The stored bytes come from data, and this method does not
            // open the file.
            if (resource)
                resource->filepath.setValue(context, Ptv::Core::PathNames::bytes(filePath));
            return resource;
        }));
}

// Tries two lookups before adding. For "a/b" it first looks for folder b inside folder a, then for
// one folder whose name is the sanitised form of the whole text "a/b". If both fail, a single
// folder is requested with "a/b" as its identifier, directly under the parent; no folder a is
// created on the way.
PackageController::GroupBox PackageController::getOrAddGroupItem(const ObjectBox& parent, const QString& path)
{
    // Each folder name of the path becomes one URL segment, encoded, so that
    // a "?", "#" or "%" in a name cannot change what the URL names.
    UrlTools::ParsedUrl parsed;
    // Empty parts are kept: "a//b" gives three segments, and an empty path gives one segment with
    // an empty name, not zero segments.
    for (const QString& name : path.split(u'/'))
        parsed.push_back(UrlTools::UrlSegment{name, QString(), {}});
    QString url;
    UrlTools::toString(parsed, url);
    // Something found under that URL counts only if it is a folder. A graph of the same name, for
    // example, falls through to the next step.
    if (auto* group = UrlTools::getBoxesFromUrl(parent.get(), url).as<Group>())
        return GroupBox(group);
    // A name the sanitiser changes was stored under its valid form: find the
    // folder added by an earlier call instead of adding a second one.
    if (!path.isEmpty()) {
        // Replaces all the segments by one, since addGroupItem below takes the whole path as one
        // identifier. Sanitising name by name would not find a folder stored that way.
        parsed.assign(1, UrlTools::UrlSegment{DataTools::sanitizeIdentifier(path), QString(), {}});
        UrlTools::toString(parsed, url);
        if (auto* group = UrlTools::getBoxesFromUrl(parent.get(), url).as<Group>())
            return GroupBox(group);
    }
    // An empty path skips the second lookup and arrives here as an empty identifier, so the new
    // folder takes the default name.
    return addGroupItem(parent, path, AppendPosition);
}

CompGraphController* PackageController::addGraph(const ObjectBox& parent, const QString& identifier,
                                             std::uint64_t position)
{
    const GraphBox graph = addGraphItem(parent, identifier, position);
    // An empty box means that nothing was added, and is answered here without asking for a
    // controller.
    return graph ? CompGraphController::fromGraphBox(graph) : nullptr;
}

QSharedPointer<FunctionController> PackageController::addFunction(const ObjectBox& parent, const QString& identifier,
                                                                  std::uint64_t position)
{
    // The box is passed on without a test, so fromFunctionBox has to accept an empty one and
    // answer null for it. The two folder methods below rely on fromGroupBox in the same way.
    return FunctionController::fromFunctionBox(addFunctionItem(parent, identifier, position));
}

QSharedPointer<GroupController> PackageController::addGroup(const ObjectBox& parent, const QString& identifier,
                                                            std::uint64_t position)
{
    return GroupController::fromGroupBox(addGroupItem(parent, identifier, position));
}

QSharedPointer<GroupController> PackageController::getOrAddGroup(const ObjectBox& parent, const QString& path)
{
    return GroupController::fromGroupBox(getOrAddGroupItem(parent, path));
}

ResourceListener* PackageController::listenerOf(const ResourceBox& resource)
{
    // Null can come from an empty box or from getOrCreate itself, so callers cannot take it as
    // proof that no resource was added.
    return resource ? ResourceListener::getOrCreate(resource) : nullptr;
}

PackageController::GroupBox PackageController::getGroupFromUrl(const ObjectBox& object, const QString& url)
{
    if (!object)
        return {};
    const ObjectBox found = UrlTools::getBoxesFromUrl(object.get(), url);
    // A URL that leads to an object of another kind gives an empty box, just like one that leads
    // nowhere.
    return GroupBox(found.as<Group>());
}

PackageController::ObjectBox PackageController::getParentElement(const ObjectBox& item)
{
    const BaseObject* object = item.get();
    // Two steps up are needed because an item's direct parent is the content list, and the list's
    // parent is the package or folder. Neither step checks types: an object that is not an item
    // gets whatever stands two levels above it.
    if (!object || !object->parent() || !object->parent()->parent())
        return {};
    return ObjectBox(object->parent()->parent());
}

bool PackageController::isGraph(const ObjectBox& object)
{
    return object.as<Graph>() != nullptr;
}

bool PackageController::isFunction(const ObjectBox& object)
{
    return object.as<Function>() != nullptr;
}

bool PackageController::isGroup(const ObjectBox& object)
{
    return object.as<Group>() != nullptr;
}

bool PackageController::isResource(const ObjectBox& object)
{
    return object.as<Resource>() != nullptr;
}

const std::string& PackageController::getIdentifier() const
{
    // The method returns a reference, so the case of a dead package needs a string that outlives
    // the call. A reference taken from a live package must not be kept beyond that package.
    static const std::string none;
    const Package* package = m_package.get();
    return package ? package->identifier.value() : none;
}

QString PackageController::getFilePath() const
{
    const QSharedPointer<PackagesListManager> packagesList =
        Ptv::Core::ComponentsTable::getComponent<PackagesListManager>();
    const QString path = packagesList ? packagesList->getPackageFilePath(m_package) : QString();
    // An empty path is answered as empty before QFileInfo sees it, so that callers can test for
    // "none recorded". A relative path is resolved against the current directory: "p/x" with the
    // working directory "/w" gives "/w/p/x".
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

QString PackageController::getFileName() const
{
    const QString path = getFilePath();
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

Ptv::Data::DataPointerBox<Tree> PackageController::getMetadata() const
{
    Package* package = m_package.get();
    // The box points at a member of the package, not at a copy: edits through it change the
    // package, and the tree lives only as long as the package does.
    return package ? Ptv::Data::DataPointerBox<Tree>(&package->metadata) : Ptv::Data::DataPointerBox<Tree>();
}

std::string PackageController::getDependencyFilename(std::uint32_t uid) const
{
    const Package* package = m_package.get();
    if (!package)
        return {};
    for (const Dependency* dependency : package->dependencies.items()) {
        // The first match in list order wins if several dependencies share the uid.
        if (dependency->uid.value() == uid)
            return dependency->filename.value();
    }
    // The same empty string is returned for a dead package, an unknown uid and a match whose file
    // name is empty, so the result alone does not tell them apart.
    return {};
}

} // namespace Ptv::MVXDataControl
