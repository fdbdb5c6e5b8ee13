/*
 * Loads a package from a URL and brings it up to the application's data version on the way. The
 * handle's calls go to `Impl`, whose `read` picks an importer, opens its device, reads the format
 * and updater versions and selects updaters from them. Format updaters change the bytes in a
 * memory buffer before the import; package updaters and then feature updaters change the imported
 * object. Importers, version readers and updaters are looked up in `ComponentsTable` on each call,
 * so they have to be registered before a call is made. On failure `read` answers null, and
 * messages go to the caller's message tree when there is one.
 */
#include "mvxdatacontrol/io/PackageReader.h"
#include "core/UrlUtils.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "core/ComponentsTable.h"
#include "core/FileDoorQt.h"
#include "core/InputFile.h"
#include "core/Msg.h"
#include "core/PathNames.h"
#include "core/System.h"
#include "core/XmlValueConverterURLRelativeToAbsolute.h"
#include "mvxdata/content/Option.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/UrlAttributes.h"
#include "mvxdatacontrol/io/IDataFormatVersionReader.h"
#include "mvxdatacontrol/io/IUpdaterVersionReader.h"
#include "mvxdatacontrol/io/InterfaceDB.h"
#include "mvxdatacontrol/io/PackageReaderImpl.h"
#include "mvxdatacontrol/io/PackageValidity.h"
#include "mvxdatacontrol/io/ReaderVersion.h"
#include "mvxdatacontrol/updaters/DomUpdate.h"

namespace Ptv::MVXDataControl {

using Ptv::Core::Msg;
using Ptv::Core::Extensions::DataVersion;
using Ptv::Core::Extensions::IUpdater;
using Ptv::MVXData::Content::Package;

namespace {

// The context string is part of the key Qt looks a translation up by: changing it here loses the
// existing translations of these texts. Where no translation is found, Qt gives back the source
// text.
QString tr(const char* text)
{
    return QCoreApplication::translate("PackageReader", text);
}

// Texts filed under another context than those of `tr`. A text moved from one helper to the other
// is looked up under another key and would then show untranslated.
QString trCore(const char* text)
{
    return QCoreApplication::translate("Zel::Core", text);
}

// A null message tree is allowed and drops the text, so callers can report without a check of
// their own.
void report(const QSharedPointer<Msg>& msg, const QString& text, int type)
{
    if (msg)
        msg->addChild(text, type);
}

// Ascending, which the callers rely on: `first()` is the oldest updater and `last()` the newest.
// Elements of equal version come out in no particular order, as `std::sort` is not stable.
template <typename List>
void sortByVersion(List& list)
{
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->version() < b->version(); });
}

/// Tries the applicable version readers of interface R in ascending version
/// order, putting the device back to 0 after each. False when none found a
/// version or the device could not be put back.
template <typename R>
bool readVersion(const PackageReader::Impl::ImporterPtr& importer, QIODevice* device,
                 const QSharedPointer<Msg>& msg, DataVersion& version)
{
    QList<QSharedPointer<R>> readers;
    for (const QSharedPointer<R>& reader : Ptv::Core::ComponentsTable::getComponents<R>()) {
        if (reader->isApplicable(importer.get()))
            readers.append(reader);
    }
    // Stable, so readers of equal version are tried in the order the table gives them.
    std::stable_sort(readers.begin(), readers.end(),
                     [](const auto& a, const auto& b) { return a->version() < b->version(); });
    for (const QSharedPointer<R>& reader : readers) {
        const bool found = reader->readVersion(device, version);
        // Done whether or not the reader found a version: the next reader, and later the import,
        // expect to start at byte 0. A version already found does not count when the device cannot
        // be put back.
        if (!device->seek(0)) {
            report(msg, trCore("Failed to reset device read position"), Msg::Error);
            return false;
        }
        if (found)
            return true;
    }
    // No message here, because the meaning is the caller's: without a format version the reading
    // fails, without an updater version the format version takes its place.
    return false;
}

/// Whether the two regular files hold the same bytes.
bool sameBytes(const QString& first, const QString& second)
{
    Ptv::Core::InputFile one;
    Ptv::Core::InputFile other;
    std::string reason;
    // A file that cannot be opened counts as different, and unequal sizes settle the matter before
    // a byte is read.
    if (!one.open(Ptv::Core::FileDoorQt::encodedPath(first), reason)
        || !other.open(Ptv::Core::FileDoorQt::encodedPath(second), reason) || one.size() != other.size())
        return false;
    // Compares in blocks of 1 MiB, with buffers no larger than the file. A file of 2,621,440 bytes
    // takes three rounds: 1,048,576, 1,048,576 and 524,288 bytes. Two empty files skip the loop
    // and are equal.
    constexpr std::size_t block = std::size_t(1) << 20;
    std::vector<char> mine(std::size_t(std::min<std::uint64_t>(one.size(), block)));
    std::vector<char> theirs(mine.size());
    for (std::uint64_t left = one.size(); left > 0;) {
        const std::size_t size = std::size_t(std::min<std::uint64_t>(left, block));
        // A short read is a difference.
        if (one.read(mine.data(), size) != std::int64_t(size) || other.read(theirs.data(), size) != std::int64_t(size)
            || !std::equal(mine.begin(), mine.begin() + std::ptrdiff_t(size), theirs.begin()))
            return false;
        left -= size;
    }
    return true;
}

/// Writes a backup copy of a local package file into ".autosave" beside it;
/// answers the backup path, empty when none was attempted, and sets
/// `written` when the copy is there. The backup is named after the whole
/// name before the suffix ("wood.v1.mvx" at 1.1.0.120 gives
/// "wood.v1_1_1_0_120.mvx"): the version has always four numbers, so two
/// package files of one folder never share a backup. ".autosave" must be a
/// folder (not a link, which is not followed to another folder), and the
/// backup a regular file or nothing; else the backup failed. A backup that
/// already holds exactly the package file's bytes (another run's, reading
/// it at the same time) is done.
QString writeBackup(const QUrl& url, const DataVersion& updaterVersion, bool& written)
{
    written = false;
    // An empty path tells `read` that no backup was attempted, so it gives no notice at all. A
    // path with `written` false is reported as a failed backup instead.
    if (url.scheme() != QLatin1String("file"))
        return {};
    const QFileInfo file(Ptv::Core::UrlUtils::localFile(url));
    if (!file.exists())
        return {};
    const QString folder = file.absolutePath() + QStringLiteral("/.autosave");
    const QString name = file.completeBaseName() + QLatin1Char('_')
        + updaterVersion.toString().replace(QLatin1Char('.'), QLatin1Char('_')) + QLatin1Char('.') + file.suffix();
    const QString backup = folder + QLatin1Char('/') + name;
    using Ptv::Core::FileDoor::Kind;
    // The link test comes first because a link that leads nowhere also looks missing, and no
    // folder is to be made for it.
    if (!QFileInfo(folder).isSymLink() && Ptv::Core::FileDoorQt::kindOf(folder) == Kind::Missing)
        QDir().mkdir(folder); // file door: package-reader-folder
    // Looks again rather than relying on the result of `mkdir`: this covers a folder that could
    // not be made as well as one another run made in between.
    if (QFileInfo(folder).isSymLink() || Ptv::Core::FileDoorQt::kindOf(folder) != Kind::Folder)
        return backup;
    // A device, a FIFO, a socket, a folder or a link to nothing standing
    // there (or where a link there points) is left alone: the backup
    // failed then.
    const Kind kind = Ptv::Core::FileDoorQt::kindOf(backup);
    if (kind == Kind::Folder || kind == Kind::Other || (kind == Kind::Missing && QFileInfo(backup).isSymLink()))
        return backup;
    const QString source = file.absoluteFilePath();
    // Nothing is rewritten when the backup already matches, so reading the same old file
    // repeatedly leaves the first backup untouched.
    if (kind == Kind::Regular && sameBytes(source, backup)) {
        written = true;
        return backup;
    }
    // Written beside and renamed over an earlier backup; one written
    // meanwhile of the same bytes is as good.
    written = Ptv::Core::FileDoorQt::copyFile(source, backup, Ptv::Core::FileDoor::Existing::Replace)
        || (Ptv::Core::FileDoorQt::kindOf(backup) == Kind::Regular && sameBytes(source, backup));
    return backup;
}

} // namespace

// ---------------------------------------------------------------------------
// Handle

PackageReader::PackageReader()
    : d(std::make_unique<Impl>())
{
    // Comes before any use of the reader, since importer and updater selection find only what is
    // in `ComponentsTable` at the time of the call.
    InterfaceDB::ensureRegistered();
}

// Defined here, where `Impl` is a complete type, as `std::unique_ptr` needs that to delete it.
PackageReader::~PackageReader() = default;

// The caller owns the package returned and has to delete it; null means the reading failed.
Package* PackageReader::read(const QUrl& url, const QSharedPointer<Msg>& report, Ptv::Core::ProgressCB* progress,
                             const ConfirmCallback& confirm, const Converters* converters, bool* updated,
                             int flags) const
{
    return d->read(url, report, progress, confirm, converters, updated, flags);
}

// Does not open the file. The URL serves only to find an importer; the answer is the format
// version that the newest updater naming one leads to, and is null when there is no importer or no
// such updater.
DataVersion PackageReader::getCurrentFormatVersion(const QUrl& url) const
{
    return d->getCurrentFormatVersion(url);
}

// Null when no importer takes the URL or no updater is registered up to the current data version.
QSharedPointer<IUpdater> PackageReader::getLatestUpdater(const QUrl& url) const
{
    return d->getLatestUpdater(url);
}

// ---------------------------------------------------------------------------
// Pipeline

Package* PackageReader::Impl::read(const QUrl& url, const QSharedPointer<Msg>& msg, Ptv::Core::ProgressCB* progress,
                                   const ConfirmCallback& confirm, const Converters* converters, bool* updated,
                                   int flags) const
{
    // Set before anything can fail, so an early return leaves the caller with false and not with
    // an old value.
    if (updated)
        *updated = false;
    try {
        // 1. Importer.
        const ImporterPtr importer = findImporter(url);
        // The URL and the current data version go below the error as details, because both take
        // part in the choice of importer.
        if (!importer) {
            if (msg) {
                QSharedPointer<Msg> entry = QSharedPointer<Msg>::create(tr("No importer found"), Msg::Error);
                entry->addChild(tr("Url: %1").arg(url.path(QUrl::FullyDecoded)), Msg::Info);
                entry->addChild(tr("Current Format Version: %1").arg(currentDataVersion().toString()), Msg::Info);
                msg->addChild(entry);
            }
            return nullptr;
        }

        // 2. and 3. Device.
        std::unique_ptr<QIODevice> device(importer->createDevice(url));
        if (!device) {
            report(msg, trCore("Failed to create device for \"%1\"").arg(url.toString()), Msg::Error);
            return nullptr;
        }
        // A FIFO, socket or device under a package name would block the
        // reading for ever or never end: only regular files are opened.
        if (const QString fileName = Ptv::Core::FileDoorQt::fileNameOf(device.get()); !fileName.isEmpty()) {
            QString cannotLook;
            const Ptv::Core::FileDoor::Kind kind = Ptv::Core::FileDoorQt::kindOf(fileName, &cannotLook);
            // A failed look is kept apart from a wrong kind of file, so that the message gives the
            // real reason.
            if (!cannotLook.isEmpty()) {
                report(msg, tr("Failed to open \"%1\": %2").arg(url.toString(), cannotLook), Msg::Error);
                return nullptr;
            }
            // A missing file is let through: opening it below fails and gives the device's own
            // reason.
            if (kind != Ptv::Core::FileDoor::Kind::Missing && kind != Ptv::Core::FileDoor::Kind::Regular) {
                report(msg, tr("Failed to open \"%1\": not a regular file").arg(url.toString()), Msg::Error);
                return nullptr;
            }
        }
        if (!device->open(QIODevice::ReadOnly)) {
            // With the device's reason (a file that is missing, a process
            // out of descriptors), where it gives one.
            const QString reason = device->errorString();
            // A fresh `QBuffer` yields the text Qt uses when no error was set. Comparing with it,
            // and not with a literal, recognises that text in whatever language it is shown, and
            // keeps it out of the message.
            report(msg,
                   reason.isEmpty() || reason == QBuffer().errorString()
                       ? tr("Failed to open \"%1\"").arg(url.toString())
                       : tr("Failed to open \"%1\": %2").arg(url.toString(), reason),
                   Msg::Error);
            return nullptr;
        }

        // 4. Format version.
        DataVersion formatVersion;
        // The format version is required. When the device itself failed to read, that reason is
        // added, which tells a failing disk from a file without a version.
        if (!readVersion<Ptv::Core::Extensions::IDataFormatVersionReader>(importer, device.get(), msg,
                                                                          formatVersion)) {
            const QString failed = Ptv::Core::FileDoorQt::readFailureOf(device.get());
            report(msg,
                   failed.isEmpty() ? tr("Failed to read version of URL \"%1\"").arg(url.toString())
                                    : tr("Failed to read version of URL \"%1\": %2").arg(url.toString(), failed),
                   Msg::Error);
            return nullptr;
        }

        // 5. Updater version; the format version when the file has none.
        DataVersion updaterVersion;
        // The assignment also overwrites whatever a reader that failed may have left in
        // `updaterVersion`.
        if (!readVersion<Ptv::Core::Extensions::IUpdaterVersionReader>(importer, device.get(), msg, updaterVersion))
            updaterVersion = formatVersion;

        // 6. Updater selection.
        const FormatUpdaterList formatUpdaters = getFormatUpdaters(importer, updaterVersion);
        const PackageUpdaterList packageUpdaters = getPackageUpdaters(updaterVersion);

        // 7. A file newer than the newest updater is refused, whether or not
        // older updaters would apply to it: running them over a format they
        // do not know would damage it.
        if (const QSharedPointer<IUpdater> latest = getLatestUpdater(importer)) {
            if (!formatVersion.isNull() && formatVersion > latest->version()) {
                report(msg,
                       tr("Application is too old to open URL\nURL : \"%1\"\nCurrent application manages format "
                          "version \"%2\" instead of \"%3\"")
                           .arg(url.toString(), latest->version().toString(), formatVersion.toString()),
                       Msg::Error);
                return nullptr;
            }
        }

        // 8. Checks, confirmation and backup before updating.
        const bool updating = !formatUpdaters.isEmpty() || !packageUpdaters.isEmpty();
        bool visibleUpdate = false;
        DataVersion stampFormatVersion;
        DataVersion stampUpdaterVersion;
        QString backupPath;
        bool backupWritten = false;
        if (updating) {
            UpdaterList joined;
            for (const auto& updater : formatUpdaters)
                joined.append(updater);
            for (const auto& updater : packageUpdaters)
                joined.append(updater);
            sortByVersion(joined);
            visibleUpdate = std::any_of(joined.cbegin(), joined.cend(),
                                        [](const auto& updater) { return !(updater->flags() & IUpdater::NoTrace); });
            stampFormatVersion = lastFormatVersion(joined);
            // `joined` cannot be empty here, as `updating` means that at least one of the two
            // lists has an element.
            stampUpdaterVersion = joined.last()->version();

            if (joined.first()->minimalVersion() > updaterVersion) {
                report(msg, tr("Cannot open package: the format is too old, and is not supported anymore"),
                       Msg::Error);
                return nullptr;
            }
            // Without a callback the update goes ahead unasked.
            if (confirm) {
                UpdaterList offered;
                for (const auto& updater : std::as_const(joined)) {
                    // Updaters flagged `NoConfirmation` are only left out of the question. They
                    // run all the same if the user agrees, and a refusal stops the whole reading,
                    // them included.
                    if (!(updater->flags() & IUpdater::NoConfirmation))
                        offered.append(updater);
                }
                if (!offered.isEmpty() && !confirm(offered, url, updaterVersion)) {
                    report(msg, tr("Update process stopped by user"), Msg::Error);
                    return nullptr;
                }
            }
            // After the confirmation, so an update the user stops leaves no backup behind. A
            // failed backup does not stop the reading; it is reported near the end.
            if (!(flags & NoBackup))
                backupPath = writeBackup(url, updaterVersion, backupWritten);
        }

        // 9. Format updaters over an in-memory copy of the file.
        if (!formatUpdaters.isEmpty()) {
            auto buffer = std::make_unique<QBuffer>();
            // Reads the whole file, since the version readers left the device at 0. From here the
            // updaters change this copy, and the file on disk stays as it is.
            buffer->setData(device->readAll());
            device.reset();
            if (!buffer->open(QIODevice::ReadWrite))
                return nullptr;
            device = std::move(buffer);
            if (!applyFormatUpdaters(formatUpdaters, device.get(), msg, progress))
                return nullptr;
        }

        // 10. and 11. Import.
        std::unique_ptr<Package> package(importer->importPackage(device.get(), msg, progress));
        // Frees the device, and with it the buffer's copy of the file, before the package updaters
        // run.
        device.reset();
        if (!package) {
            report(msg, tr("Failed to create package"), Msg::Error);
            return nullptr;
        }

        const QString urlText = url.toString();
        // 12. Package updaters before the file references are made absolute.
        if (!applyPackageUpdaters(IPackageUpdater::BeforeUrlConversion, packageUpdaters, package.get(), urlText, msg,
                                  progress)) {
            report(msg, tr("Failed to update package"), Msg::Error);
            return nullptr;
        }

        // 13. File references made absolute, then through the caller's
        // converters.
        UrlAttributeList attributes;
        // Collected once, after the first updater stage, so attributes which that stage adds or
        // changes are included. The conversions below all work on this list.
        collectUrlAttributes(package.get(), attributes);
        // Only a local file gives a path to resolve relative references against; for other schemes
        // they stay as imported.
        if (url.scheme() == QLatin1String("file")) {
            Ptv::Core::XmlValueConverterURLRelativeToAbsolute toAbsolute(Ptv::Core::UrlUtils::localFile(url));
            convertUrlAttributes(attributes, toAbsolute);
        }
        if (converters) {
            // Converters run in list order, each on what the one before it left, so their order
            // matters. Null entries are passed over.
            for (const auto& converter : *converters) {
                if (converter)
                    convertUrlAttributes(attributes, *converter);
            }
        }

        // 14. Package updaters after the conversion.
        if (!applyPackageUpdaters(IPackageUpdater::AfterUrlConversion, packageUpdaters, package.get(), urlText, msg,
                                  progress)) {
            report(msg, tr("Failed to update package"), Msg::Error);
            return nullptr;
        }

        // 15. and 16. Feature versions.
        const std::optional<FeatureUpdaterList> features = checkFeatureVersions(package.get(), msg);
        // No value means a feature this application cannot handle, already reported. An empty list
        // is a success with nothing to update.
        if (!features)
            return nullptr;
        if (!applyFeatureUpdaters(*features, package.get(), msg, progress)) {
            report(msg, tr("Failed to update package"), Msg::Error);
            return nullptr;
        }

        // 17. Updated output.
        if (updated)
            *updated = updating || !features->isEmpty();

        // 18. Backup notice.
        if (!backupPath.isEmpty() && msg) {
            // Only a backup this reading wrote is done: an older one of that
            // name left in place is not.
            if (!backupWritten)
                report(msg, tr("Backup file generation failed \"%1\"").arg(backupPath), Msg::Error);
            else if (visibleUpdate || !msg->children().isEmpty())
                report(msg, tr("Backup file generation done (\"%1\")").arg(backupPath), Msg::AutoChange);
        }

        // 19. Version stamps.
        if (!stampFormatVersion.isNull())
            package->formatVersion.setValueNoHistory(stampFormatVersion.toString().toStdString());
        // The stamps stay null when neither format nor package updaters were selected, and the
        // package then keeps the versions it came with. Feature updaters alone set `updated` to
        // true but change no stamp.
        if (!stampUpdaterVersion.isNull())
            package->updaterVersion.setValueNoHistory(stampUpdaterVersion.toString().toStdString());

        // 20. Validity.
        if (!isPackageValid(*package)) {
            // Checked last, on the package as it would be handed out. The package is freed on
            // return, but a backup written earlier stays.
            report(msg, tr("Invalid package"), Msg::Error);
            return nullptr;
        }
        // Ownership passes to the caller here; on the earlier returns and on an exception the
        // `unique_ptr` frees the package.
        return package.release();
    } catch (const std::exception& exception) {
        // Importers, updaters and converters may throw: the exception ends as a message and a null
        // result and does not reach the caller.
        report(msg, Ptv::Core::PathNames::text(exception.what()), Msg::Error);
    } catch (...) {
        report(msg, trCore("Unknown exception"), Msg::Error);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Importer and updater selection

PackageReader::Impl::ImporterPtr PackageReader::Impl::findImporter(const QUrl& url) const
{
    // Takes the newest importer that supports the current data version, is itself no newer than it
    // and accepts the URL.
    const DataVersion current = currentDataVersion();
    ImporterPtr chosen;
    for (const ImporterPtr& importer : Ptv::Core::ComponentsTable::getComponents<IVessiumDataImporter>()) {
        if (!importer->supportsVersion(&current) || importer->version() > current || !importer->acceptsUrl(url))
            continue;
        // Strictly newer, so of two importers with the same version the one the table lists first
        // is kept.
        if (!chosen || importer->version() > chosen->version())
            chosen = importer;
    }
    return chosen;
}

PackageReader::Impl::FormatUpdaterList PackageReader::Impl::getFormatUpdaters(const ImporterPtr& importer,
                                                                              const DataVersion& version) const
{
    FormatUpdaterList result;
    // A file of unknown version gets no updaters, as there is no telling where to start.
    if (version.isNull())
        return result;
    const DataVersion current = currentDataVersion();
    for (const auto& updater : Ptv::Core::ComponentsTable::getComponents<Ptv::Core::Extensions::IDataFormatUpdater>()) {
        if (updater->isApplicable(importer.get()) && updater->version() > version && !(updater->version() > current))
            result.append(updater);
    }
    sortByVersion(result);
    return result;
}

// Same range of versions as for the format updaters, but without asking whether the updater fits
// the importer: these work on the imported package, not on the file.
PackageReader::Impl::PackageUpdaterList PackageReader::Impl::getPackageUpdaters(const DataVersion& version) const
{
    PackageUpdaterList result;
    if (version.isNull())
        return result;
    const DataVersion current = currentDataVersion();
    for (const auto& updater : Ptv::Core::ComponentsTable::getComponents<IPackageUpdater>()) {
        if (updater->version() > version && !(updater->version() > current))
            result.append(updater);
    }
    sortByVersion(result);
    return result;
}

// Covers updaters of any kind registered as `IUpdater`. The importer is only tested for null, and
// a null version is not turned away as in the two selections above: the queries for the latest
// updater and format version pass one as their lower bound.
PackageReader::UpdaterList PackageReader::Impl::getUpdaters(const ImporterPtr& importer,
                                                            const DataVersion& version) const
{
    UpdaterList result;
    if (!importer)
        return result;
    const DataVersion current = currentDataVersion();
    for (const auto& updater : Ptv::Core::ComponentsTable::getComponents<IUpdater>()) {
        if (updater->version() > version && !(updater->version() > current))
            result.append(updater);
    }
    sortByVersion(result);
    return result;
}

QSharedPointer<IUpdater> PackageReader::Impl::getLatestUpdater(const ImporterPtr& importer) const
{
    // The list is ascending, so its last element is the newest updater.
    const UpdaterList updaters = getUpdaters(importer, DataVersion());
    return updaters.isEmpty() ? QSharedPointer<IUpdater>() : updaters.last();
}

QSharedPointer<IUpdater> PackageReader::Impl::getLatestUpdater(const QUrl& url) const
{
    return getLatestUpdater(findImporter(url));
}

// Walks from the newest updater back and takes the first format version that is not null. For
// updaters giving 1.0, null, 1.2 and null in ascending order, the answer is 1.2. The list must be
// sorted.
DataVersion PackageReader::Impl::lastFormatVersion(const UpdaterList& updaters)
{
    for (auto it = updaters.crbegin(); it != updaters.crend(); ++it) {
        const DataVersion version = (*it)->formatVersion();
        if (!version.isNull())
            return version;
    }
    return {};
}

DataVersion PackageReader::Impl::getCurrentFormatVersion(const QUrl& url) const
{
    return getCurrentFormatVersion(findImporter(url));
}

DataVersion PackageReader::Impl::getCurrentFormatVersion(const ImporterPtr& importer) const
{
    return lastFormatVersion(getUpdaters(importer, DataVersion()));
}

// ---------------------------------------------------------------------------
// Updater runs

QString PackageReader::Impl::traceText(const IUpdater& updater)
{
    // Also serves as a key: `applyPackageUpdaters` finds an updater's earlier entry by this text,
    // so it has to be the same in both stages.
    return updater.version().toString() + QStringLiteral(" : ") + updater.title();
}

bool PackageReader::Impl::applyFormatUpdaters(const FormatUpdaterList& updaters, QIODevice* device,
                                              const QSharedPointer<Msg>& msg, Ptv::Core::ProgressCB* progress)
{
    for (const auto& updater : updaters) {
        QSharedPointer<Msg> entry;
        // Attached to the tree before the run, so what an updater reports before failing is kept.
        // An updater flagged `NoTrace` gets a null entry.
        if (msg && !(updater->flags() & IUpdater::NoTrace))
            entry = msg->addChild(traceText(*updater), Msg::Info);
        if (!updater->update(device, entry, progress)) {
            report(msg, tr("Failed to apply format updater \"%1\"").arg(updater->title()), Msg::Error);
            return false;
        }
        // The updaters share one device: each starts at byte 0 of what the one before it left, and
        // after the last one the importer does.
        if (!device->seek(0)) {
            report(msg, trCore("Failed to reset device read position"), Msg::Error);
            return false;
        }
    }
    // The document the updaters shared is not needed by the import.
    UpdaterTools::releaseSharedDocument(device);
    return true;
}

// Called twice with the same list, once before and once after the URL conversion. No updater is
// filtered out here; the stage is passed on for the updater to act upon.
bool PackageReader::Impl::applyPackageUpdaters(IPackageUpdater::Stage stage, const PackageUpdaterList& updaters,
                                               Package* package, const QString& url, const QSharedPointer<Msg>& msg,
                                               Ptv::Core::ProgressCB* progress)
{
    for (const auto& updater : updaters) {
        QSharedPointer<Msg> entry;
        // Not attached yet: an entry of the same text may stand in the tree from the earlier
        // stage, and the messages are then to go below that one.
        if (msg && !(updater->flags() & IUpdater::NoTrace))
            entry = QSharedPointer<Msg>::create(traceText(*updater), Msg::Info);
        const bool ok = updater->update(stage, package, url, entry, progress);
        if (msg && entry) {
            QSharedPointer<Msg> existing;
            for (const QSharedPointer<Msg>& child : msg->children()) {
                if (child && child->text() == entry->text()) {
                    existing = child;
                    break;
                }
            }
            // An updater that reports two messages in the first stage and one in the second thus
            // shows as one entry with three children.
            if (existing) {
                for (const QSharedPointer<Msg>& grandChild : entry->children())
                    existing->addChild(grandChild);
            } else {
                msg->addChild(entry);
            }
        }
        // Tested after the merge, so the messages of a failing updater still reach the tree.
        if (!ok)
            return false;
    }
    return true;
}

// Only checks and selects; nothing is changed until the features of the package have all passed. A
// package without features gives an empty selection.
std::optional<PackageReader::Impl::FeatureUpdaterList>
PackageReader::Impl::checkFeatureVersions(Package* package, const QSharedPointer<Msg>& msg) const
{
    const FeatureUpdaterList registered = Ptv::Core::ComponentsTable::getComponents<IFeatureUpdater>();
    FeatureUpdaterList selection;
    for (const Ptv::MVXData::Content::Option* option : package->featureVersions.items()) {
        bool settled = false;
        for (const QSharedPointer<IFeatureUpdater>& updater : registered) {
            // Updaters are asked in table order, and the first of the three verdicts handled below
            // decides for this feature. Any other verdict leaves it to the next updater.
            const int verdict = updater->check(option);
            if (verdict == IFeatureUpdater::Unsupported) {
                report(msg,
                       tr("Cannot open package: the version '%1' of feature '%2' is not supported by this "
                          "application")
                           .arg(QString::fromStdString(option->value.value()), updater->name()),
                       Msg::Error);
                return std::nullopt;
            }
            if (verdict == IFeatureUpdater::NeedsUpdate) {
                // One updater may answer for several features; it is listed once and so runs once.
                if (!selection.contains(updater))
                    selection.append(updater);
                settled = true;
                break;
            }
            if (verdict == IFeatureUpdater::Supported) {
                settled = true;
                break;
            }
        }
        // A feature that no updater settles refuses the whole package and is not passed over.
        if (!settled) {
            report(msg,
                   tr("Cannot open package: the feature '%1' is not supported by this application")
                       .arg(QString::fromStdString(option->name.value())),
                   Msg::Error);
            return std::nullopt;
        }
    }
    return selection;
}

// Runs in the order of selection, which follows the features in the package and not a version.
// Every updater gets an entry here when there is a message tree, as no `NoTrace` flag is looked
// at.
bool PackageReader::Impl::applyFeatureUpdaters(const FeatureUpdaterList& updaters, Package* package,
                                               const QSharedPointer<Msg>& msg, Ptv::Core::ProgressCB* progress)
{
    for (const auto& updater : updaters) {
        QSharedPointer<Msg> entry;
        if (msg)
            entry = QSharedPointer<Msg>::create(updater->name(), Msg::Info);
        const bool ok = updater->update(package, entry, progress);
        // Before the result is tested, so the entry of a failing updater is kept. Later updaters
        // do not run, and `read` then drops the package.
        if (msg)
            msg->addChild(entry);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace Ptv::MVXDataControl
