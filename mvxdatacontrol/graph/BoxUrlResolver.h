#pragma once

#include <QSharedPointer>
#include <QUrl>

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXData::Content {
class CompNode;
class CompOutput;
class Graph;
class GraphOutput;
class Package;
class Resource;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class PackagesListManager;

/// Converts between the objects of loaded packages and their object file
/// URLs: `file` URLs whose local path is the package's file path (or
/// "C:/<package uid>" for a package without file) followed by the decimal
/// uids of the graph and of the object, e.g. /work/a.mvx/1234/5678; a node
/// output adds the query item "compOutput". Built on the stack over the
/// packages list for one call; without packages list every answer is empty.
/// Failures are logged as warnings under the category "Data".
class BoxUrlResolver
{
public:
    using PackageBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>;
    using GraphBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>;
    using NodeBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>;
    using NodeOutputBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompOutput>;
    using GraphOutputBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GraphOutput>;
    using ResourceBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Resource>;

    explicit BoxUrlResolver(QSharedPointer<PackagesListManager> packagesList);

    // ---- URL to box --------------------------------------------------------

    /// The node of a P/graph uid/node uid URL.
    NodeBox getNodeBox(const QUrl& url) const;
    /// The output named by the "compOutput" query item of a node URL.
    NodeOutputBox getNodeOutputBox(const QUrl& url) const;
    /// The graph of a P/graph uid URL.
    GraphBox getGraphBox(const QUrl& url) const;
    /// The graph output of a P/graph uid/graph-output uid URL.
    GraphOutputBox getGraphOutputBox(const QUrl& url) const;
    /// The resource of a P/resource uid URL.
    ResourceBox getResourceBox(const QUrl& url) const;
    /// The package of a package URL: by file first, then by the uid that
    /// ends a "C:/<uid>" URL.
    PackageBox findPackage(const QUrl& url) const;

    // ---- Box to URL (empty URL on failure) ----------------------------------

    QUrl getNodeUrl(const NodeBox& node) const;
    QUrl getNodeOutputUrl(const NodeOutputBox& output) const;
    QUrl getGraphUrl(const GraphBox& graph) const;
    QUrl getGraphOutputUrl(const GraphOutputBox& output) const;
    QUrl getResourceUrl(const ResourceBox& resource) const;
    /// The file URL of the package's file, or of "C:/<package uid>" when it
    /// has none.
    QUrl getPackageFileUrl(const PackageBox& package) const;

private:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    /// The graph named by the uid part and the package part above it.
    GraphBox graphAt(const QString& graphPart, const QString& packagePath) const;
    /// The graph of a P/graph uid/object uid path, with the object uid.
    GraphBox graphAndObjectUid(const QString& localPath, const QString& objectName, unsigned& objectUid) const;
    /// The local path P of the package holding the live object; empty (with
    /// the warning) when there is none.
    QString packagePathOf(const ObjectBox& object) const;

    QSharedPointer<PackagesListManager> m_packagesList;
};

} // namespace Ptv::MVXDataControl
