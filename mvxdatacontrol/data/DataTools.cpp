#include "mvxdatacontrol/data/DataTools.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include "archive/CompiledGraphListener.h"
#include "core/ComponentsTable.h"
#include "core/FileDoor.h"
#include "core/FileDoorQt.h"
#include "core/FileTree.h"
#include "core/Log.h"
#include "core/PathNames.h"
#include "core/PathStatus.h"
#include "core/System.h"
#include "core/TempFiles.h"
#include "data/Attribute.h"
#include "data/ContainerListBase.h"
#include "data/ContainerStruct.h"
#include "data/DataFactory.h"
#include "data/FindParent.h"
#include "data/XmlDataReader.h"
#include "data/XmlDataWriter.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/SanitizeIdentifier.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/data/ListKeyIndex.h"
#include "mvxdatacontrol/data/TakenIdentifiers.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/package/PackageEntry.h"
#include "mvxdatacontrol/package/PackageEntryTableListener.h"
#include "mvxdatacontrol/package/PackageFilePath.h"
#include "mvxdatacontrol/package/PackageItemIndex.h"
#include "mvxdatacontrol/package/PackageUidsDictionary.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/resources/PackageStateListener.h"

namespace Ptv::MVXDataControl::DataTools {

namespace {

using Ptv::Data::BaseObject;
using Ptv::MVXData::Content::Content;
using Ptv::MVXData::Content::Group;
using Ptv::MVXData::Content::Package;

/// The item list a parent stands for: the content of a package or folder,
/// or the list itself.
const Content* itemListOf(const BaseObject* parent)
{
    if (auto* package = dynamic_cast<const Package*>(parent))
        return &package->content;
    if (auto* group = dynamic_cast<const Group*>(parent))
        return &group->content;
    return dynamic_cast<const Content*>(parent);
}

QString temporaryResourcesFolder()
{
    static const QString folder = Ptv::Core::TempFiles::instance().createTempDir(QStringLiteral("resources"));
    return folder;
}

/// The temporary resources folder of packages without a file, held from
/// its first use, and the files copied into it: they are copied into the
/// folder held and removed there when the process ends, whatever is put at
/// its name meanwhile (a link to another folder keeps that folder's files),
/// each only while it is still the file copied there.
class TemporaryCopies
{
public:
    TemporaryCopies()
    {
        const QString folder = temporaryResourcesFolder();
        if (folder.isEmpty())
            return;
        m_shown = Ptv::Core::FileTree::resolveThroughExisting(Ptv::Core::FileDoorQt::encodedPath(folder));
        std::string reason;
        m_folder.open(m_shown, reason);
    }
    ~TemporaryCopies()
    {
        std::string reason;
        for (const auto& [name, written] : m_names)
            Ptv::Core::FileDoor::removeFileBelowIf(m_folder, m_shown, name, written, reason);
    }
    /// Copies the file into the folder held under the name; false with the
    /// reason otherwise. The copy is noted right before it is placed: a
    /// copy that fails once it stands at its name (its commit not known to
    /// be on disk, and not taken back) goes at the end too, and so does the
    /// copy standing before under the name, which a copy that fails before
    /// it replaces leaves; a copy that succeeds is the only one noted under
    /// its name.
    bool copy(const QString& source, const QString& name, Ptv::Core::FileDoor::Existing existing, QString& reason)
    {
        std::string why;
        const std::string leaf = Ptv::Core::FileDoorQt::encodedPath(name);
        const std::lock_guard<std::mutex> guard(m_mutex);
        const auto note = [this, &leaf](const Ptv::Core::FileDoor::FileIdentity& identity, std::string&) {
            m_names.emplace_back(leaf, identity);
            return true;
        };
        const std::size_t noted = m_names.size();
        if (Ptv::Core::FileDoor::copyFileBelow(Ptv::Core::FileDoorQt::encodedPath(source), m_folder, m_shown, leaf,
                                                existing, why, note)) {
            if (m_names.size() > noted) {
                const auto placed = std::prev(m_names.end());
                m_names.erase(std::remove_if(m_names.begin(), placed,
                                             [&leaf](const auto& copied) { return copied.first == leaf; }),
                              placed);
            }
            return true;
        }
        reason = Ptv::Core::FileDoorQt::decodedPath(why);
        return false;
    }

private:
    Ptv::Core::FileDoor::Folder m_folder;
    std::string m_shown;
    std::vector<std::pair<std::string, Ptv::Core::FileDoor::FileIdentity>> m_names;
    std::mutex m_mutex;
};

TemporaryCopies& temporaryCopies()
{
    static TemporaryCopies copies;
    return copies;
}

/// "base_number": the base as it stands (a "%" in it is kept as it is),
/// then an underscore and the decimal number.
QString dataToolsNumberedIdentifier(const QString& base, std::int64_t number)
{
    char digits[24];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), number);
    const auto count = qsizetype(written.ptr - digits);
    QString result(base.size() + 1 + count, Qt::Uninitialized);
    QChar* out = result.data();
    out = std::copy(base.cbegin(), base.cend(), out);
    *out++ = u'_';
    for (qsizetype i = 0; i < count; ++i)
        *out++ = QLatin1Char(digits[i]);
    return result;
}

} // namespace

QString sanitizeIdentifier(const QString& text)
{
    return Ptv::MVXData::sanitizeIdentifier(text);
}

bool splitNumberedIdentifier(const QString& identifier, QString& base, int* number)
{
    const qsizetype separator = identifier.lastIndexOf(u'_');
    if (separator < 0)
        return false;
    bool isNumber = false;
    const int value = identifier.mid(separator + 1).toInt(&isNumber, 10);
    if (!isNumber)
        return false;
    base = identifier.left(separator);
    if (number)
        *number = value;
    return true;
}

QString getUniqueIdentifier(const ObjectBox& parent, const QString& request, const ObjectBox& ignore)
{
    if (request.isEmpty())
        return {};
    const BaseObject* parentObject = parent.get();
    Package* package = Ptv::Data::findParent<Package>(parentObject);
    if (!package)
        return {};
    const QString candidate = Ptv::MVXData::sanitizeIdentifier(request);
    if (candidate.isEmpty())
        return {};
    const Content* list = parentObject == package ? &package->content : itemListOf(parentObject);
    if (!list)
        return candidate;
    QString base = candidate;
    int number = 1;
    if (!splitNumberedIdentifier(candidate, base, &number))
        base = candidate;
    // Counted in 64 bits: a name numbered with the largest 32-bit number
    // is followed by the next number, not by a wrapped one.
    const std::optional<std::int64_t> free =
        PackageItemIndex::get(package)->numberIfTaken(*list, candidate, base, number, ignore.get());
    return free ? dataToolsNumberedIdentifier(base, *free) : candidate;
}

namespace {

/// The candidate when it is not taken, else "base_n" from the candidate's
/// own signed number (or 1) upwards, the first not taken (`own` as for
/// `TakenIdentifiers::isTaken`). Numbers below 0 are asked for one by one
/// (each a lookup, at most one per item); from 0 on the held runs answer.
QString firstFreeNumbered(TakenIdentifiers& held, const QString& candidate, const std::string* own)
{
    if (!held.isTaken(candidate.toStdString(), own))
        return candidate;
    QString base = candidate;
    int first = 1;
    if (!splitNumberedIdentifier(candidate, base, &first))
        base = candidate;
    std::int64_t number = first;
    for (; number < 0; ++number) {
        const QString numbered = dataToolsNumberedIdentifier(base, number);
        if (!held.isTaken(numbered.toStdString(), own))
            return numbered;
    }
    const std::string head = base.toStdString() + '_';
    return dataToolsNumberedIdentifier(base, std::int64_t(held.firstFreeNumber(head, std::uint64_t(number), own)));
}

} // namespace

QString getValidIdentifier(const ObjectBox& object, const QString& request)
{
    if (dynamic_cast<const Package*>(object.get()))
        return Ptv::MVXData::sanitizeIdentifier(request);
    const BaseObject* container = object ? object->parent() : nullptr;
    auto* list = dynamic_cast<const Ptv::Data::ContainerListBase*>(container);
    if (list && !itemListOf(container)) {
        // Graph inputs, outputs and other lists of identified elements: unique
        // among the element's siblings, through the list's identifier index
        // when it answers (each of thousands of inputs renamed asks once).
        const QString candidate = Ptv::MVXData::sanitizeIdentifier(request);
        if (candidate.isEmpty())
            return {};
        const std::string* own = ListKeyIndex::identifierOf(object.get());
        if (ListKeyIndex* index = own ? ListKeyIndex::of(*list) : nullptr; index && index->isCurrent())
            return firstFreeNumbered(index->identifiers(), candidate, own);
        TakenIdentifiers held;
        for (const BaseObject* element : *list) {
            if (element == object.get())
                continue;
            if (const std::string* text = ListKeyIndex::identifierOf(element))
                held.add(*text);
        }
        return firstFreeNumbered(held, candidate, nullptr);
    }
    return getUniqueIdentifier(ObjectBox(const_cast<BaseObject*>(container)), request, object);
}

int checkIdentifier(const ObjectBox& object, const QString& request)
{
    if (request.isEmpty())
        return 2;
    const QString valid = getValidIdentifier(object, request);
    if (valid.isEmpty())
        return 2;
    return valid == request ? 0 : 1;
}

std::uint32_t generatePackageUid(const BaseObject* object)
{
    const Package* package = dynamic_cast<const Package*>(object);
    if (!package && object)
        package = Ptv::Data::findParent<Package>(object->parent());
    PackageUidsDictionary* dictionary =
        package ? PackageUidsDictionary::get(ObjectBox(const_cast<Package*>(package))) : nullptr;
    return Ptv::MVXData::UidGenerator::draw(
        [dictionary](std::uint32_t candidate) { return dictionary && dictionary->contains(candidate); });
}

QDir getResourcesFolder(const QString& packageFilePath)
{
    if (packageFilePath.isEmpty())
        return QDir(temporaryResourcesFolder());
    const QFileInfo file(packageFilePath);
    QString name = file.fileName();
    const qsizetype extension = name.lastIndexOf(QStringLiteral(".mvx"));
    if (extension >= 0)
        name.replace(extension, 4, QStringLiteral(".resources"));
    else
        name += QStringLiteral(".resources");
    QDir folder = file.absoluteDir();
    // A plain file standing under that name is the user's: it is kept, the
    // folder is then not made and copies into it fail.
    folder.mkpath(name); // file door: resources-folder
    return QDir(folder.absoluteFilePath(name));
}

QString getUniqueFilePath(const QDir& folder, const QString& fileName)
{
    QString candidate = fileName;
    for (int i = 1; folder.exists(candidate); ++i)
        candidate = QStringLiteral("%1-%2").arg(i).arg(fileName);
    return folder.absoluteFilePath(candidate);
}

QString copyToResourcesFolder(const QString& packageFilePath, const QString& sourceFilePath, bool overwrite)
{
    const QFileInfo source(sourceFilePath);
    if (!source.isFile())
        return {};
    // Without a temporary directory a package without a file has no
    // resources folder: an empty one would be the current folder.
    if (packageFilePath.isEmpty() && temporaryResourcesFolder().isEmpty()) {
        Ptv::Core::Log::error(QStringLiteral("DataTools"),
                              QStringLiteral("Unable to copy \"%1\": there is no temporary directory")
                                  .arg(source.absoluteFilePath()));
        return {};
    }
    const QDir folder = getResourcesFolder(packageFilePath);
    QString target = overwrite ? folder.absoluteFilePath(source.fileName())
                               : getUniqueFilePath(folder, source.fileName());
    // A copy that fails names no file: the caller gets nothing and the log
    // says why.
    const auto failed = [&](const QString& reason) {
        Ptv::Core::Log::error(QStringLiteral("DataTools"), QStringLiteral("Unable to copy \"%1\" to \"%2\": %3")
                                                               .arg(source.absoluteFilePath(), target, reason));
        return QString();
    };
    // A package without a file copies into the temporary folder held,
    // through no link.
    const auto copyAs = [&](Ptv::Core::FileDoor::Existing existing, QString& reason) {
        return packageFilePath.isEmpty()
            ? temporaryCopies().copy(source.absoluteFilePath(), QFileInfo(target).fileName(), existing, reason)
            : Ptv::Core::FileDoorQt::copyFile(source.absoluteFilePath(), target, existing, &reason);
    };
    if (overwrite && Ptv::Core::PathStatus(target).exists()) {
        // The file is its own copy already: nothing to do, and above all
        // nothing to delete.
        if (isSamePackageFile(target, source.absoluteFilePath()))
            return target;
        // Only a regular file is replaced, never a device, a FIFO or a
        // socket (or what a link there leads to).
        if (!Ptv::Core::System::isSaveTarget(target))
            return failed(QStringLiteral("it is not a regular file"));
        // Replace only once the new copy is complete.
        QString reason;
        if (!copyAs(Ptv::Core::FileDoor::Existing::Replace, reason))
            return failed(reason);
    } else {
        QString reason;
        if (!copyAs(Ptv::Core::FileDoor::Existing::Keep, reason))
            return failed(reason);
    }
    return target;
}

QString copyToPackageResources(const ObjectBox& object, const QString& sourceFilePath, bool overwrite)
{
    const QSharedPointer<PackageController> controller = PackageController::get(object);
    if (!controller)
        return {};
    QString packageFilePath;
    if (const auto packagesList = Ptv::Core::ComponentsTable::getComponent<PackagesListManager>())
        packageFilePath = packagesList->getPackageFilePath(controller->getPackage());
    return copyToResourcesFolder(packageFilePath, sourceFilePath, overwrite);
}

bool isInCompiledGraph(const ObjectBox& object)
{
    const CompiledGraphListener* listener =
        CompiledGraphListener::find(Ptv::Data::findParent<Ptv::MVXData::Content::Graph>(object.get()));
    return listener && listener->isCompiled();
}

bool checkPackageState(const ObjectBox& object)
{
    if (!object || !object->isAttachedToRoot())
        return false;
    Package* package = Ptv::Data::findParent<Package>(object.get());
    if (!package)
        return false;
    const PackageStateListener* state = PackageStateListener::getOrCreate(package);
    if (state->stateFlags() & PackageStateListener::ReadOnly)
        return true;
    const auto packagesList = Ptv::Core::ComponentsTable::getComponent<PackagesListManager>();
    if (!packagesList)
        return false;
    const PackageEntryTableListener* entries = packagesList->getPackageEntries();
    const PackageEntry* entry = entries ? entries->findByPackage(PackageController::PackageBox(package)) : nullptr;
    return entry && !entry->isWritable();
}

QByteArray compress(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    return qCompress(data, -1);
}

namespace {

/// The uncompressed size that qCompress data announces in its first four
/// bytes (big-endian); false when there are fewer.
bool compressedSizeHeader(const QByteArray& data, quint64& size)
{
    if (data.size() < 4)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    size = (quint64(bytes[0]) << 24) | (quint64(bytes[1]) << 16) | (quint64(bytes[2]) << 8) | quint64(bytes[3]);
    return true;
}

/// Whether the stream after the header can expand to the announced size: a
/// zlib stream expands at most about 1032 times, plus its own framing.
bool plausibleCompressedSize(const QByteArray& data, quint64 size)
{
    constexpr quint64 maximumExpansion = 1040;
    constexpr quint64 streamSlack = 64;
    return size <= quint64(data.size() - 4) * maximumExpansion + streamSlack;
}

} // namespace

QByteArray uncompress(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    return uncompressRaw(data);
}

QByteArray uncompress(const QByteArray& data, quint64 datalength)
{
    if (data.isEmpty())
        return {};
    quint64 announced = 0;
    if (!compressedSizeHeader(data, announced) || announced > datalength)
        return {};
    QByteArray result = uncompressRaw(data);
    if (quint64(result.size()) != announced)
        return {};
    return result;
}

QByteArray compressWithLevel(const QByteArray& data, int level)
{
    return qCompress(data, level);
}

QByteArray uncompressRaw(const QByteArray& data)
{
    quint64 announced = 0;
    if (compressedSizeHeader(data, announced) && !plausibleCompressedSize(data, announced))
        return {};
    return qUncompress(data);
}

bool cloneThroughXml(const ObjectBox& source, Ptv::Data::ContainerStruct& destination, QString* error)
{
    if (!source) {
        if (error)
            *error = QStringLiteral("nothing to copy");
        return false;
    }
    // The copy's references to files are carried percent-encoded: its XML
    // text is never a package file, and the names are the model's bytes,
    // which may be no UTF-8 at all.
    constexpr int fileReference = 1;
    QString text;
    {
        Ptv::Data::XmlDataWriter writer(&text);
        writer.addValueConverter(fileReference, &Ptv::Core::PathNames::percentEncoded);
        if (!writer.writeDocument(source.get())) {
            if (error)
                *error = writer.errorString();
            return false;
        }
    }
    const auto factories = Ptv::Core::ComponentsTable::getComponents<Ptv::Data::DataFactory>();
    Ptv::Data::XmlDataReader reader(text, factories);
    reader.addValueConverter(fileReference, &Ptv::Core::PathNames::percentDecoded);
    if (reader.read(&destination) != Ptv::Data::XmlDataReader::Success) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    return true;
}

QString normalizeFilePath(const QString& path)
{
    QString normalized = QDir::fromNativeSeparators(path);
    if (!QDir::isRelativePath(normalized) && !normalized.isEmpty())
        normalized[0] = normalized[0].toUpper();
    return normalized;
}

QByteArray readFileContent(const QString& path, qint64 maxBytes)
{
    QByteArray bytes;
    if (!Ptv::Core::FileDoorQt::readFile(path, maxBytes, bytes))
        return {};
    return bytes;
}

QString currentDateTimeText()
{
    return QDateTime::currentDateTime().toString(Qt::ISODate);
}

const Ptv::MVXData::Content::Content* contentOf(const Ptv::Data::BaseObject* object)
{
    if (auto* package = dynamic_cast<const Ptv::MVXData::Content::Package*>(object))
        return &package->content;
    if (auto* group = dynamic_cast<const Ptv::MVXData::Content::Group*>(object))
        return &group->content;
    return nullptr;
}

} // namespace Ptv::MVXDataControl::DataTools

namespace Ptv::MVXDataControl {

QString getUniqueOutputIdentifier(const QString& request, const QString& fallback,
                                  const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& list)
{
    const QString identifier = Ptv::MVXData::sanitizeIdentifierOrDefault(request, fallback);
    auto* container = dynamic_cast<const Ptv::Data::ContainerListBase*>(list.get());
    // The list's identifier index answers without reading every element (a
    // graph gaining thousands of outputs asks once for each).
    if (ListKeyIndex* index = container ? ListKeyIndex::of(*container) : nullptr; index && index->isCurrent())
        return index->identifiers().uniqueIdentifier(identifier);
    TakenIdentifiers held;
    if (container) {
        for (const Ptv::Data::BaseObject* element : *container) {
            if (const std::string* text = ListKeyIndex::identifierOf(element))
                held.add(*text);
        }
    }
    return held.uniqueIdentifier(identifier);
}

QString getUniqueOutputIdentifier(const QString& request, const QString& fallback, TakenIdentifiers& held)
{
    return held.uniqueIdentifier(Ptv::MVXData::sanitizeIdentifierOrDefault(request, fallback));
}

} // namespace Ptv::MVXDataControl
