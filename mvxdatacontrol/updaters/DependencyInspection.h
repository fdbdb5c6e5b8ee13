#pragma once

#include <QList>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include <string>
#include <vector>

namespace Ptv::Data {
template <typename T>
class Attribute;
}

namespace Ptv::MVXData::Content {
class Package;
}

namespace Ptv::MVXDataControl {

/// What the package updaters need to know of the packages a package depends
/// on, read once per dependency file and kept in a summary: which object
/// paths resolve in it, and its graphs with their identifier-based and
/// label-based URLs. A summary is kept for the thread while the file keeps
/// its size and modification time, so a library shared by many packages is
/// read once.
///
/// A dependency is read through the whole reading pipeline, updaters
/// included; a reading started for an inspection does not inspect the
/// dependencies of the package it reads, so packages that depend on each
/// other in a cycle are each read once and the recursion stays one level
/// deep.
class DependencyInspection
{
public:
    /// One graph of a dependency.
    struct Graph
    {
        /// "pkg:///" and the identifiers of its folders and its own.
        QString identifierUrl;
        /// The same with its label in the last segment (its identifier
        /// when the label holds "/", "?" or "#").
        QString labelUrl;
    };

    struct Summary
    {
        bool readable = false;
        /// `itemPathKey` of every item of the package's content, folders
        /// included.
        QSet<QString> itemPaths;
        /// Every graph, in the order of a walk that gives each object after
        /// its children.
        QList<Graph> graphs;
    };

    /// The summary of the package of the local file; not readable when the
    /// file cannot be read, or when an inspection is already reading on
    /// this thread.
    static QSharedPointer<const Summary> inspect(const QString& fileName);

    /// The key of an object path: the decoded segment paths of the URL.
    /// Empty when the text is no object URL with at least one segment.
    static QString itemPathKey(const QString& url);

    /// The text attributes of the package whose value differs from their
    /// default and begins with "pkg:", in the order of a walk that gives
    /// each object after its children.
    static std::vector<Ptv::Data::Attribute<std::string>*> collectUrlAttributes(Ptv::MVXData::Content::Package* package);

    /// Forgets the summaries kept for this thread.
    static void clearCache();
};

} // namespace Ptv::MVXDataControl
