#include "archive/MVXARDocument.h"

#include <algorithm>
#include <vector>

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "archive/MVXARArchive.h"
#include "archive/MVXASMDocument.h"
#include "core/DomTools.h"

namespace Ptv::MVXDataControl {

namespace {

const QString& mvxasmSuffix()
{
    static const QString text = QStringLiteral(".mvxasm");
    return text;
}

// Members of one "metadata.json": a document's metadata names a handful of
// files and values, each of which becomes an item of the package. A
// dictionary of more members is refused like one that is not valid JSON.
constexpr qsizetype mvxarMaxMetadataMembers = 1024;

} // namespace

const QString& MVXARDocument::assembliesRoot()
{
    static const QString text = QStringLiteral("assemblies/content/");
    return text;
}

const QString& MVXARDocument::authoringRoot()
{
    static const QString text = QStringLiteral("authoring/content/");
    return text;
}

MVXARDocument::MVXARDocument(MVXARArchive* archive, const QString& id)
    : m_archive(archive), m_id(id), m_spellings{id}
{
}

void MVXARDocument::addSpelling(const QString& spelling)
{
    if (!m_spellings.contains(spelling))
        m_spellings.append(spelling);
}

bool MVXARDocument::startsWithPrefix(const QString& name, QString* prefix) const
{
    for (const QString& spelling : m_spellings) {
        const QString candidate = assembliesRoot() + spelling + QLatin1Char('/');
        if (name.startsWith(candidate)) {
            if (prefix)
                *prefix = candidate;
            return true;
        }
    }
    return false;
}

bool MVXARDocument::visitEntries(const std::function<bool(quint32 index, const QString& name)>& visitor) const
{
    Ptv::Archive::SevenZipReader& reader = m_archive->reader();
    quint32 count = 0;
    if (!reader.getEntryCount(count))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        if (!reader.getEntryName(i, name))
            return false;
        if (!visitor(i, name))
            break;
    }
    return true;
}

bool MVXARDocument::readAssemblies(AssemblyList& assemblies, QStringList* failures) const
{
    Ptv::Archive::SevenZipReader& reader = m_archive->reader();
    bool complete = true;
    auto fail = [&](const QString& name) {
        complete = false;
        if (failures)
            failures->append(name);
    };
    // The pairs are gathered first and their entries extracted in the
    // archive's order, each once: taking them pair by pair would go back
    // and forth between the folders holding them, unpacking each folder
    // again at every turn.
    struct Pair
    {
        QString name;
        quint32 assembly = 0;
        quint32 description = 0;
        bool described = false;
    };
    std::vector<Pair> pairs;
    QSet<QString> names;
    std::vector<quint32> wanted;
    const bool listed = visitEntries([&](quint32 i, const QString& name) {
        if (!name.endsWith(mvxasmSuffix()) || !startsWithPrefix(name))
            return true;
        // A later entry of a name met before is hidden behind the first,
        // as it is from every lookup by name.
        if (names.contains(name))
            return true;
        names.insert(name);
        Pair pair{name, i, 0, false};
        pair.described = reader.findEntry(name.chopped(mvxasmSuffix().size()) + QStringLiteral(".xml"),
                                          pair.description);
        wanted.push_back(i);
        if (pair.described)
            wanted.push_back(pair.description);
        pairs.push_back(std::move(pair));
        return true;
    });
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // Of an assembly only its header is read (however large the assembly
    // unpacks), of a description the whole text; everything kept counts
    // in the archive's budget of bytes held.
    QSet<quint32> assemblyEntries;
    for (const Pair& pair : pairs)
        assemblyEntries.insert(pair.assembly);
    QHash<quint32, QByteArray> extracted;
    for (const quint32 index : wanted) {
        const bool assembly = assemblyEntries.contains(index);
        quint64 size = 0;
        if (!reader.getEntrySize(index, size))
            continue;
        if (assembly)
            size = std::min<quint64>(size, MVXASMDocument::HeaderSize);
        QByteArray bytes;
        if (!m_archive->hold(size))
            continue;
        if (assembly ? reader.readEntryHead(index, MVXASMDocument::HeaderSize, bytes) : reader.readEntry(index, bytes))
            extracted.insert(index, bytes);
    }
    for (const Pair& pair : pairs) {
        const auto assembly = extracted.constFind(pair.assembly);
        const auto xml = pair.described ? extracted.constFind(pair.description) : extracted.constEnd();
        QDomDocument description;
        if (assembly == extracted.constEnd() || xml == extracted.constEnd() || !Ptv::Core::DomTools::setContentWithin(description, xml.value())) {
            fail(pair.name);
            continue;
        }
        auto document = std::make_shared<MVXASMDocument>(assembly.value(), std::move(description));
        extracted.remove(pair.assembly);
        extracted.remove(pair.description);
        if (!checkAssemblyDescription(*document)) {
            fail(pair.name);
            continue;
        }
        assemblies.append({pair.name, std::move(document)});
    }
    return listed && complete;
}

bool MVXARDocument::readMetadataDict(MetadataDict& dict) const
{
    Ptv::Archive::SevenZipReader& reader = m_archive->reader();
    bool valid = true;
    const bool listed = visitEntries([&](quint32 i, const QString& name) {
        QString prefix;
        if (!name.endsWith(QStringLiteral("/metadata.json")) || !startsWithPrefix(name, &prefix)
            || name.size() != prefix.size() + 13)
            return true;
        QByteArray bytes;
        if (!reader.readEntry(i, bytes))
            return true; // an unreadable dictionary counts as absent
        const QJsonDocument json = QJsonDocument::fromJson(bytes);
        if (json.isNull()) {
            valid = false;
            return false;
        }
        const QJsonObject members = json.object();
        if (members.size() > mvxarMaxMetadataMembers) {
            valid = false;
            return false;
        }
        // Several members may name one entry: the entries are extracted
        // once each, in the archive's order, and their bytes shared. The
        // members take their bytes from the archive's budget of bytes held;
        // a member beyond it counts as an entry that cannot be extracted.
        std::vector<std::pair<std::shared_ptr<MetadataDictEntry>, qint64>> records;
        std::vector<quint32> wanted;
        for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
            if (it.key().isEmpty())
                continue;
            auto entry = std::make_shared<MetadataDictEntry>();
            entry->key = it.key();
            entry->path = it.value().isString() ? it.value().toString() : QString();
            quint32 index = 0;
            const bool named = reader.findEntry(prefix + entry->path, index);
            if (named)
                wanted.push_back(index);
            records.emplace_back(std::move(entry), named ? qint64(index) : qint64(-1));
        }
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        QHash<quint32, QByteArray> extracted;
        quint64 extractedBytes = 0;
        for (const quint32 index : wanted) {
            quint64 size = 0;
            QByteArray data;
            if (reader.getEntrySize(index, size) && size <= UINT64_MAX - extractedBytes
                && m_archive->canHold(extractedBytes + size) && reader.readEntry(index, data)) {
                extracted.insert(index, data);
                extractedBytes += quint64(data.size());
            }
        }
        // Each record carries its bytes into the package on its own: each
        // takes its share of the archive's budget.
        for (auto& [entry, index] : records) {
            const auto known = index < 0 ? extracted.constEnd() : extracted.constFind(quint32(index));
            if (known != extracted.constEnd() && m_archive->canHold(quint64(known.value().size()))) {
                m_archive->hold(quint64(known.value().size()));
                entry->found = true;
                entry->data = known.value();
            }
            if (!dict)
                dict = std::make_shared<std::vector<std::shared_ptr<MetadataDictEntry>>>();
            dict->push_back(std::move(entry));
        }
        return true;
    });
    return listed && valid;
}

std::shared_ptr<MVXASMDocument> MVXARDocument::findDescription() const
{
    Ptv::Archive::SevenZipReader& reader = m_archive->reader();
    std::shared_ptr<MVXASMDocument> found;
    visitEntries([&](quint32 i, const QString& name) {
        QString prefix;
        if (!name.endsWith(QStringLiteral(".xml")) || !startsWithPrefix(name, &prefix)
            || name.indexOf(QLatin1Char('/'), prefix.size()) >= 0)
            return true;
        QByteArray bytes;
        QDomDocument description;
        if (!reader.readEntry(i, bytes) || !Ptv::Core::DomTools::setContentWithin(description, bytes)
            || description.firstChildElement(QStringLiteral("mvxdescription")).isNull())
            return true;
        found = std::make_shared<MVXASMDocument>(QByteArray(), std::move(description));
        return false;
    });
    return found;
}

bool MVXARDocument::readSourcePackages(QList<QPair<QString, QDomDocument>>& packages) const
{
    Ptv::Archive::SevenZipReader& reader = m_archive->reader();
    return visitEntries([&](quint32 i, const QString& name) {
        if (!name.endsWith(QStringLiteral(".mvx")) || !startsWithPrefix(name))
            return true;
        QByteArray bytes;
        QDomDocument package;
        if (reader.readEntry(i, bytes) && Ptv::Core::DomTools::setContentWithin(package, bytes))
            packages.append({name, std::move(package)});
        return true;
    });
}

} // namespace Ptv::MVXDataControl
