/*
 * Reduces a dependency package to a set of object path keys and a list of graph URLs, so that the
 * package itself need not stay loaded. An inspection first refuses nested calls, then looks for a
 * kept summary, and only then reads the package and stores the result. Keys built from a URL and
 * keys collected from a package's content use the same separator and order of segments, which is
 * what makes them comparable. The cache and the depth counter belong to one thread, so no lock is
 * needed.
 */
#include "mvxdatacontrol/updaters/DependencyInspection.h"
#include "core/PathNames.h"
#include "core/UrlUtils.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <memory>

#include "data/Attribute.h"
#include "mvxdata/content/Attributes.h"
#include "mvxdata/content/Content.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/UpdaterTools.h"

namespace Ptv::MVXDataControl {

namespace {

using Ptv::MVXData::Content::Package;

// An entry is valid only while both the time and the size equal those of the file; -1 is a size no
// file has.
struct InspectionCacheEntry
{
    QDateTime modified;
    qint64 size = -1;
    QSharedPointer<const DependencyInspection::Summary> summary;
};

/// Summaries kept per thread, by canonical file path.
QHash<QString, InspectionCacheEntry>& inspectionCache()
{
    thread_local QHash<QString, InspectionCacheEntry> cache;
    return cache;
}

/// Readings started by an inspection and not finished, on this thread.
int& inspectionDepth()
{
    thread_local int depth = 0;
    return depth;
}

constexpr qsizetype inspectionCacheLimit = 1024;

// A decoded segment may itself hold "/", so joining with a slash would give the segments "a/b",
// "c" and "a", "b", "c" the same key.
const QChar inspectionPathSeparator(u'\u0000');

/// Adds the item paths below the content list, depth first, without
/// recursion.
void collectItemPaths(const Ptv::MVXData::Content::Content& content, QSet<QString>& paths)
{
    struct Level
    {
        const Ptv::MVXData::Content::Content* content;
        QString prefix;
    };
    std::vector<Level> pending {{&content, QString()}};
    while (!pending.empty()) {
        // Copied rather than referenced, because pop_back destroys the element and a later
        // push_back may move the storage.
        const Level level = pending.back();
        pending.pop_back();
        for (Ptv::MVXData::Content::ContentObjectBase* item : level.content->items()) {
            // A null prefix marks the top level. An empty but non-null one belongs to a folder
            // with an empty identifier, whose children still need the separator.
            QString key = level.prefix;
            if (!key.isNull())
                key += inspectionPathSeparator;
            else
                key = QStringLiteral("");
            key += QString::fromStdString(item->identifier.value());
            paths.insert(key);
            if (auto* group = dynamic_cast<Ptv::MVXData::Content::Group*>(item))
                pending.push_back({&group->content, key});
        }
    }
}

// A null package gives a summary that is not readable and holds nothing.
QSharedPointer<DependencyInspection::Summary> summarise(Package* package)
{
    auto summary = QSharedPointer<DependencyInspection::Summary>::create();
    if (!package)
        return summary;
    summary->readable = true;
    collectItemPaths(package->content, summary->itemPaths);
    UpdaterTools::Data::recForAllChildren(
        package,
        [&summary](Ptv::Data::BaseObject* object) {
            auto* graph = dynamic_cast<Ptv::MVXData::Content::Graph*>(object);
            if (!graph)
                return true;
            UrlTools::ParsedUrl parsed;
            if (!UrlTools::buildObjectUrl(graph, parsed) || parsed.empty())
                return true;
            DependencyInspection::Graph info;
            UrlTools::toString(parsed, info.identifierUrl);
            const QString label = QString::fromStdString(graph->attributes.label.value());
            if (!label.contains(QLatin1Char('/')) && !label.contains(QLatin1Char('?'))
                && !label.contains(QLatin1Char('#')))
                parsed.back().path = label;
            UrlTools::toString(parsed, info.labelUrl);
            summary->graphs.append(info);
            return true;
        },
        UpdaterTools::Data::AfterChildren);
    return summary;
}

} // namespace

QSharedPointer<const DependencyInspection::Summary> DependencyInspection::inspect(const QString& fileName)
{
    static const QSharedPointer<const Summary> unreadable = QSharedPointer<Summary>::create();
    // Stands before the cache lookup, so a nested call gets the unreadable summary even for a file
    // already kept. Nothing is stored for it, and a later call at depth 0 can still read the file.
    if (inspectionDepth() > 0)
        return unreadable;
    const QFileInfo file(fileName);
    if (!file.isFile())
        return unreadable;
    const QString path = Ptv::Core::PathNames::canonical(fileName);
    QHash<QString, InspectionCacheEntry>& cache = inspectionCache();
    const auto found = cache.constFind(path);
    if (found != cache.cend() && found->modified == file.lastModified() && found->size == file.size())
        return found->summary;

    // The counter has to come down again on every way out, which is why all exceptions are caught
    // below. Left raised, it would make each later inspection on this thread unreadable.
    ++inspectionDepth();
    std::unique_ptr<Package> package;
    try {
        const PackageReader reader;
        package.reset(reader.read(Ptv::Core::UrlUtils::fileUrl(fileName), {}, nullptr, {}, nullptr, nullptr,
                                  PackageReader::NoBackup));
    } catch (...) {
        package.reset();
    }
    --inspectionDepth();
    QSharedPointer<const Summary> summary = summarise(package.get());
    // At 1024 entries the cache is emptied before the insert. Summaries that callers still hold
    // live on through their shared pointers.
    if (cache.size() >= inspectionCacheLimit)
        cache.clear();
    // A failed reading is kept too, so a broken file is not read again until its time or size
    // changes.
    cache.insert(path, {file.lastModified(), file.size(), summary});
    return summary;
}

QString DependencyInspection::itemPathKey(const QString& url)
{
    UrlTools::ParsedUrl parsed;
    if (!UrlTools::parseUrl(url, parsed) || parsed.empty())
        return {};
    QString key = QStringLiteral("");
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        if (i > 0)
            key += inspectionPathSeparator;
        key += parsed[i].path;
    }
    return key;
}

// The pointers lead into the package and are not owned, so they must not be used after it is
// destroyed.
std::vector<Ptv::Data::Attribute<std::string>*> DependencyInspection::collectUrlAttributes(Package* package)
{
    std::vector<Ptv::Data::Attribute<std::string>*> attributes;
    if (!package)
        return attributes;
    UpdaterTools::Data::recForAllChildren(
        package,
        [&attributes](Ptv::Data::BaseObject* object) {
            auto* attribute = dynamic_cast<Ptv::Data::Attribute<std::string>*>(object);
            if (attribute) {
                const std::string& value = attribute->value();
                // A value shorter than four characters is compared as far as it goes and simply
                // does not match.
                if (value != attribute->defaultValue() && value.compare(0, 4, "pkg:") == 0)
                    attributes.push_back(attribute);
            }
            return true;
        },
        UpdaterTools::Data::AfterChildren);
    return attributes;
}

void DependencyInspection::clearCache()
{
    inspectionCache().clear();
}

} // namespace Ptv::MVXDataControl
