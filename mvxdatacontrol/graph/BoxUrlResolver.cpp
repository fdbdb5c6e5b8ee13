/*
 * Translates between live package objects and their `file` URLs by peeling or appending one uid
 * per path part. Towards a box the path is read from its end: the object's uid, for nodes and
 * graph outputs the graph's uid above it, and what remains names the package, through which the
 * object is then looked up. Towards a URL the package path comes first, from the object's package
 * controller, and the uids are appended to it. The two directions mirror each other, so a change
 * in how a part is written needs the same change where it is read.
 */
#include "mvxdatacontrol/graph/BoxUrlResolver.h"
#include "core/UrlUtils.h"

#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>

#include "core/Log.h"
#include "data/FindParent.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/package/PackageUidsDictionary.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/OutputController.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::BaseObject;
using Ptv::Data::findParent;
using namespace Ptv::MVXData::Content;

namespace {

const QString& compOutputKey()
{
    // Both directions take the key from here, so the item written by getNodeOutputUrl is the one
    // getNodeOutputBox looks for.
    static const QString key = QStringLiteral("compOutput");
    return key;
}

void warn(const QString& text)
{
    static const QString category = QStringLiteral("Data");
    Ptv::Core::Log::warning(category, text);
}

// A pointer alone is not enough: an object detached from its root counts as not found. Null is
// tested first, so the result of a failed lookup can be passed in directly.
template <typename T>
bool isLive(const T* object)
{
    return object && object->isAttachedToRoot();
}

/// The text as an uid; counts only when the whole text is an unsigned
/// decimal number.
bool readUid(const QString& text, unsigned& uid)
{
    bool ok = false;
    // A failed conversion also stores 0 in uid, so only the returned flag tells a real 0 from a
    // text such as "12a" or an empty one.
    uid = text.toUInt(&ok, 10);
    return ok;
}

QString baseName(const QString& path)
{
    // The base name ends at the first dot: "C:/77" gives "77" and "/work/a.mvx" gives "a".
    return QFileInfo(path).baseName();
}

QString folderOf(const QString& path)
{
    // Works on the text alone, which matters because the uid parts below a package file don't
    // exist on disk: /work/a.mvx/1234 gives /work/a.mvx.
    return QFileInfo(path).path();
}

/// The path with one more part below it. A path that begins with a drive
/// letter ("C:/77", the path of a package without file) is absolute on every
/// system: it is joined as it stands, not resolved against the working
/// folder.
QString appendPart(const QString& path, unsigned uid)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    // "C:/77" with uid 1234 becomes "C:/77/1234"; the test for a closing slash keeps "C:/" from
    // getting a second one.
    if (drive.match(path).hasMatch())
        return path.endsWith(QLatin1Char('/')) ? path + QString::number(uid) : path + QLatin1Char('/') + QString::number(uid);
    return QDir(path).absoluteFilePath(QString::number(uid));
}

/// The node of the graph with the uid, through the graph's controller.
CompNode* nodeWithUid(Graph& graph, unsigned uid)
{
    CompGraphController* controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(&graph));
    // A controller of another kind with this uid fails the cast and counts as no node, just like a
    // missing graph controller.
    auto* node = controller ? dynamic_cast<CompNodeController*>(controller->findNodeController(uid)) : nullptr;
    return node ? node->getCompNodeData() : nullptr;
}

/// The graph output with the uid, through the graph's output controllers.
GraphOutput* graphOutputWithUid(Graph& graph, unsigned uid)
{
    CompGraphController* controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(&graph));
    OutputController* output = controller ? controller->getOutputControllerByUid(uid) : nullptr;
    return output ? output->getGraphOutput().get() : nullptr;
}

/// The uid the package's dictionary gives the object; 0 when none.
unsigned dictionaryUid(BaseObject* object)
{
    const PackageUidsDictionary::ObjectBox box(object);
    const PackageUidsDictionary* dictionary = PackageUidsDictionary::get(box);
    return dictionary ? dictionary->getUid(box) : 0;
}

/// The live package item with the uid that is a T.
template <typename T>
T* packageItem(const BoxUrlResolver::PackageBox& package, unsigned uid)
{
    const PackageUidsDictionary* dictionary =
        PackageUidsDictionary::get(PackageUidsDictionary::ObjectBox(package.get()));
    if (!dictionary)
        return nullptr;
    // An item of another type or one no longer attached is treated like an unknown uid, so callers
    // need only test for null.
    auto* item = dictionary->findItem(uid).template as<T>();
    return isLive(item) ? item : nullptr;
}

} // namespace

BoxUrlResolver::BoxUrlResolver(QSharedPointer<PackagesListManager> packagesList)
    : m_packagesList(std::move(packagesList))
{
}

// ---- URL to box ----------------------------------------------------------------

BoxUrlResolver::PackageBox BoxUrlResolver::findPackage(const QUrl& url) const
{
    // The URL-to-box conversions get their package here, so this one test leaves them without an
    // answer when there is no list.
    if (!m_packagesList)
        return {};
    PackageBox package = m_packagesList->findPackageByFilePath(Ptv::Core::UrlUtils::localFile(url));
    if (isLive(package.get()))
        return package;
    bool isNumber = false;
    // Only the base name is read as a uid: "C:/77" gives 77, while "/work/a.mvx" gives "a" and
    // ends without a package.
    const int uid = baseName(url.path(QUrl::FullyDecoded)).toInt(&isNumber, 10);
    if (!isNumber)
        return {};
    // The match is returned as found; graphAt and getResourceBox test for themselves that it is
    // live.
    return m_packagesList->findPackageByUid(static_cast<std::uint32_t>(uid));
}

BoxUrlResolver::GraphBox BoxUrlResolver::graphAt(const QString& graphPart, const QString& packagePath) const
{
    unsigned graphUid = 0;
    if (!readUid(graphPart, graphUid)) {
        warn(QStringLiteral("Couldn't extract graphUid from url !"));
        return {};
    }
    // findPackage takes a URL, so the remaining path is turned back into one; "C:/77" then goes
    // through the same fallback to the uid as a whole package URL.
    const PackageBox package = findPackage(Ptv::Core::UrlUtils::fileUrl(packagePath));
    if (!isLive(package.get())) {
        warn(QStringLiteral("Package cannot be found !"));
        return {};
    }
    Graph* graph = packageItem<Graph>(package, graphUid);
    if (!graph) {
        warn(QStringLiteral("Graph cannot be found !"));
        return {};
    }
    return graph;
}

// For /work/a.mvx/1234/5678 the object uid is 5678, graphPath is /work/a.mvx/1234, and graphAt
// gets "1234" and "/work/a.mvx". The uid is written before the graph is looked up, so it means
// something only when the returned box is not empty. objectName serves the warning alone.
BoxUrlResolver::GraphBox BoxUrlResolver::graphAndObjectUid(const QString& localPath, const QString& objectName,
                                                           unsigned& objectUid) const
{
    if (!readUid(baseName(localPath), objectUid)) {
        warn(QStringLiteral("Couldn't extract %1 from url !").arg(objectName));
        return {};
    }
    const QString graphPath = folderOf(localPath);
    return graphAt(baseName(graphPath), folderOf(graphPath));
}

BoxUrlResolver::GraphBox BoxUrlResolver::getGraphBox(const QUrl& url) const
{
    const QString localPath = Ptv::Core::UrlUtils::localFile(url);
    return graphAt(baseName(localPath), folderOf(localPath));
}

BoxUrlResolver::NodeBox BoxUrlResolver::getNodeBox(const QUrl& url) const
{
    unsigned nodeUid = 0;
    const GraphBox graph = graphAndObjectUid(Ptv::Core::UrlUtils::localFile(url), QStringLiteral("nodeUid"), nodeUid);
    // The helper has already logged which part failed, so no second warning is added.
    if (!graph)
        return {};
    CompNode* node = nodeWithUid(*graph, nodeUid);
    if (!isLive(node)) {
        warn(QStringLiteral("Node cannot be found !"));
        return {};
    }
    return node;
}

BoxUrlResolver::GraphOutputBox BoxUrlResolver::getGraphOutputBox(const QUrl& url) const
{
    unsigned outputUid = 0;
    const GraphBox graph = graphAndObjectUid(Ptv::Core::UrlUtils::localFile(url), QStringLiteral("graphoutputUid"), outputUid);
    if (!graph)
        return {};
    GraphOutput* output = graphOutputWithUid(*graph, outputUid);
    if (!isLive(output)) {
        warn(QStringLiteral("GraphOutput cannot be found !"));
        return {};
    }
    return output;
}

BoxUrlResolver::ResourceBox BoxUrlResolver::getResourceBox(const QUrl& url) const
{
    const QString localPath = Ptv::Core::UrlUtils::localFile(url);
    unsigned resourceUid = 0;
    if (!readUid(baseName(localPath), resourceUid)) {
        warn(QStringLiteral("Couldn't extract resourceUid from url !"));
        return {};
    }
    // A resource sits directly below its package, with no graph part between: /work/a.mvx/42 is
    // resource 42 of /work/a.mvx.
    const PackageBox package = findPackage(Ptv::Core::UrlUtils::fileUrl(folderOf(localPath)));
    if (!isLive(package.get())) {
        warn(QStringLiteral("Package cannot be found !"));
        return {};
    }
    Resource* resource = packageItem<Resource>(package, resourceUid);
    if (!resource) {
        warn(QStringLiteral("Resource cannot be found !"));
        return {};
    }
    return resource;
}

BoxUrlResolver::NodeOutputBox BoxUrlResolver::getNodeOutputBox(const QUrl& url) const
{
    QUrlQuery query(url);
    // A URL without the item does not name a node output; the answer is empty and no warning is
    // logged.
    if (!query.hasQueryItem(compOutputKey()))
        return {};
    const QString value = query.queryItemValue(compOutputKey(), QUrl::FullyDecoded);
    // The item is taken out before the rest is resolved as a node URL; other query items stay.
    // From /work/a.mvx/1234/5678?compOutput=9 the node is 5678 and the output 9.
    query.removeAllQueryItems(compOutputKey());
    QUrl nodeUrl(url);
    nodeUrl.setQuery(query);
    const NodeBox node = getNodeBox(nodeUrl);
    if (!node)
        return {};
    unsigned outputUid = 0;
    if (!readUid(value, outputUid))
        return {};
    // Output uids are compared only within this node's own list, so the node has to be resolved
    // first.
    for (CompOutput* output : node->compOutputs.items()) {
        if (output->uid.value() == outputUid)
            return output;
    }
    return {};
}

// ---- Box to URL ----------------------------------------------------------------

QString BoxUrlResolver::packagePathOf(const ObjectBox& object) const
{
    if (!isLive(object.get())) {
        warn(QStringLiteral("Can't get url from invalid box."));
        return {};
    }
    const QSharedPointer<PackageController> controller = PackageController::get(object);
    if (!controller) {
        warn(QStringLiteral("Cannot find a parent package for the given box"));
        return {};
    }
    // Going through getPackageFileUrl gives a package without file its "C:/<uid>" path here too,
    // so its objects still get URLs.
    const QString path = Ptv::Core::UrlUtils::localFile(getPackageFileUrl(controller->getPackage()));
    // The empty path is returned after the warning, and callers take it as the sign to give up.
    if (path.isEmpty())
        warn(QStringLiteral("Package url is empty !"));
    return path;
}

QUrl BoxUrlResolver::getPackageFileUrl(const PackageBox& package) const
{
    if (!m_packagesList)
        return {};
    const QString path = m_packagesList->getPackageFilePath(package);
    if (!path.isEmpty())
        return Ptv::Core::UrlUtils::fileUrl(path);
    // findPackage reads this form back: no file matches "C:/77", so the base name 77 is used as
    // the package uid.
    return Ptv::Core::UrlUtils::fileUrl(QStringLiteral("C:/%1").arg(m_packagesList->getPackageUid(package)));
}

QUrl BoxUrlResolver::getGraphUrl(const GraphBox& graph) const
{
    const QString path = packagePathOf(graph);
    if (path.isEmpty())
        return {};
    return Ptv::Core::UrlUtils::fileUrl(appendPart(path, dictionaryUid(graph.get())));
}

QUrl BoxUrlResolver::getNodeUrl(const NodeBox& node) const
{
    const QString path = packagePathOf(node);
    if (path.isEmpty())
        return {};
    // The node's uid comes from its controller, the counterpart of nodeWithUid, which asks the
    // graph controller for it. A node whose graph controller is not a CompGraphController gets no
    // URL.
    NodeController* controller = CompNodeController::findController(node);
    auto* graphController = controller ? dynamic_cast<CompGraphController*>(controller->getGraphController()) : nullptr;
    if (!graphController || !graphController->getGraph())
        return {};
    return Ptv::Core::UrlUtils::fileUrl(
        appendPart(appendPart(path, dictionaryUid(graphController->getGraph().get())), controller->getNodeUid()));
}

QUrl BoxUrlResolver::getGraphOutputUrl(const GraphOutputBox& output) const
{
    const QString path = packagePathOf(output);
    if (path.isEmpty())
        return {};
    // Here the graph is found by climbing the data tree, so no controller is needed; the output's
    // uid is read from the data as well.
    Graph* graph = findParent<Graph>(output.get());
    if (!graph)
        return {};
    return Ptv::Core::UrlUtils::fileUrl(appendPart(appendPart(path, dictionaryUid(graph)), output->uid.value()));
}

QUrl BoxUrlResolver::getResourceUrl(const ResourceBox& resource) const
{
    const QString path = packagePathOf(resource);
    if (path.isEmpty())
        return {};
    return Ptv::Core::UrlUtils::fileUrl(appendPart(path, dictionaryUid(resource.get())));
}

QUrl BoxUrlResolver::getNodeOutputUrl(const NodeOutputBox& output) const
{
    // Tested before the parent search, which starts from this pointer.
    if (!isLive(output.get())) {
        warn(QStringLiteral("the box is dead dude! Can't compute its url."));
        return {};
    }
    QUrl url = getNodeUrl(findParent<CompNode>(output.get()));
    // An empty URL from getNodeUrl stops here; adding the query to it would turn a failure into
    // something that looks like an answer.
    if (!url.isValid())
        return {};
    QUrlQuery query(url);
    query.addQueryItem(compOutputKey(), QString::number(output->uid.value()));
    url.setQuery(query);
    return url;
}

} // namespace Ptv::MVXDataControl
