// Metadata of compiled archive documents into package content.
#include "archive/MVXASMDocumentReader.h"

#include <QHash>

#include "archive/CompiledContentPlacement.h"
#include "mvxdata/content/BinEmbedded.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/TreeValueStr.h"
#include "mvxdata/content/TreeValueUrl.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/UrlTools.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Dependency;
using Ptv::MVXData::Content::Package;

namespace {

/// The package's dependency on itself: the one it has, or a new one whose
/// uid no other dependency of the package carries.
Dependency* selfDependencyOf(Package& package)
{
    // An existing entry is reused, so the resource URLs of the package all carry one uid.
    for (Dependency* dependency : package.dependencies.items()) {
        if (dependency->filename.value() == Dependency::selfFileName())
            return dependency;
    }
    // The test answers true for a uid already in use, which makes the draw go on to another
    // candidate.
    const std::uint32_t uid = Ptv::MVXData::UidGenerator::draw([&package](std::uint32_t candidate) {
        for (const Dependency* dependency : package.dependencies.items()) {
            if (dependency->uid.value() == candidate)
                return true;
        }
        return false;
    });
    Dependency* dependency =
        Ptv::MVXData::Content::createDependency(Dependency::selfFileName(), uid, std::string(), 0, 0);
    // A null result is passed on, and readMetadata turns it into a failure.
    if (dependency != nullptr)
        package.dependencies.pushBackNoHistory(dependency);
    return dependency;
}

/// The URL of a resource of a folder at the top of the package, in the
/// package named by the dependency uid. Identifiers holding "/", "?" or
/// "#" are escaped by the URL tools, so the URL still names them.
QString embeddedResourceUrl(const std::string& folder, const std::string& resource, std::uint32_t uid)
{
    // One segment per level: for "Resources", "icon" and 42, the first holds the folder, the
    // second holds "icon" and carries 42 in its query.
    UrlTools::ParsedUrl parsed(2);
    parsed[0].path = QString::fromStdString(folder);
    parsed[1].path = QString::fromStdString(resource);
    parsed[1].setQueryItem(UrlTools::dependencyQueryKey(), QString::number(uid));
    QString url;
    UrlTools::toString(parsed, url);
    return url;
}

} // namespace

// An empty dictionary succeeds and adds nothing. The folder and the self dependency are made only
// when the first found entry needs them, so metadata of plain text leaves the package without
// either.
bool MVXASMDocumentReader::readMetadata(Package* package, const MetadataDict& metadata)
{
    if (!metadata || package == nullptr)
        return false;
    Ptv::MVXData::Content::Group* folder = nullptr;
    Dependency* self = nullptr;
    // Members naming one entry share its bytes: they are compressed once.
    QHash<const char*, QByteArray> embedded;
    for (const std::shared_ptr<MVXARDocument::MetadataDictEntry>& record : *metadata) {
        if (!record)
            continue;
        Ptv::MVXData::Content::TreeNode* node = nullptr;
        if (record->found) {
            // Keeps what follows the last slash: "images/icon.png" gives "icon.png", and a path
            // with no slash is kept whole, as -1 + 1 starts at 0. A path ending in a slash gives
            // no name, and the record is skipped without a metadata node.
            const QString name = record->path.mid(record->path.lastIndexOf(QLatin1Char('/')) + 1);
            if (name.isEmpty())
                continue;
            if (folder == nullptr) {
                folder = Ptv::MVXData::Content::createGroup(QStringLiteral("Resources"), QString());
                m_placement.add(*package, folder);
                self = folder ? selfDependencyOf(*package) : nullptr;
                if (folder == nullptr || self == nullptr)
                    return false;
            }
            // The format is the text after the last dot: "a.tar.gz" gives "gz", a name without a
            // dot gives an empty format.
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            const std::string format = dot < 0 ? std::string() : name.mid(dot + 1).toStdString();
            auto* resource = Ptv::MVXData::Content::createResourceScene(name, std::string(), format, 0, QString());
            // The key is the address of the bytes, not their content, so equal bytes held in
            // separate buffers are compressed separately. The addresses stay valid because the
            // dictionary holds the records throughout the loop.
            auto encoded = embedded.constFind(record->data.constData());
            if (encoded == embedded.constEnd())
                encoded = embedded.insert(record->data.constData(), DataTools::compress(record->data).toBase64());
            // The size passed is that of the original bytes, not of the compressed Base64 text.
            resource->source.setNoHistory(Ptv::MVXData::Content::createBinEmbedded(
                encoded.value(), static_cast<unsigned int>(record->data.size())));
            // Placement comes before the URL is built, because the URL uses the identifiers the
            // folder and resource hold once placed, not the name taken from the path.
            m_placement.add(*folder, resource);

            auto* value = new Ptv::MVXData::Content::TreeValueUrl();
            value->value.setValueNoHistory(
                embeddedResourceUrl(folder->identifier.value(), resource->identifier.value(), self->uid.value())
                    .toStdString());
            node = value;
        } else {
            // For an entry not found in the archive, the path text itself becomes the value.
            auto* value = new Ptv::MVXData::Content::TreeValueStr();
            value->value.setValueNoHistory(record->path.toStdString());
            node = value;
        }
        // Both kinds of node are named by the record's key. Nothing merges equal keys: each such
        // record adds its own node, in dictionary order.
        node->name.setValueNoHistory(record->key.toStdString());
        package->metadata.pushBackNoHistory(node);
    }
    return true;
}

} // namespace Ptv::MVXDataControl
