/*
 * Loads the bytes of a resource tile on demand, from a linked file, an archive entry or embedded
 * data, and writes set bytes back. Reads go through loadContent, which keeps what it got; an empty
 * buffer is the only mark of nothing loaded. setContent records the path and source kind in force,
 * and commit refuses to write when either has changed since. File watching is armed by a short
 * timer, and its reports drop the held bytes, read them again and emit changed. Receivers of
 * changed may delete the resolver, so members are touched after an emission only under a
 * LifeGuard.
 */
#include "mvxdatacontrol/graph/ResourceResolver.h"

#include <optional>
#include <utility>

#include <QFileInfo>
#include <QTimerEvent>
#include <QUrl>
#include <QtEndian>

#include "archive/ArchiveManager.h"
#include "core/ComponentsTable.h"
#include "core/FileDoorQt.h"
#include "core/LifeGuard.h"
#include "core/Log.h"
#include "core/PathStatus.h"
#include "core/System.h"
#include "core/UrlUtils.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/graph/ResourceFileWatch.h"
#include "mvxdatacontrol/params/ResourceTilePath.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

namespace Ptv::MVXDataControl {

namespace {

const QString resolverLogCategory = QStringLiteral("MVXDataControl/ResourceResolver");

/// Reads all bytes of a path or URL into `out`: local files and entries of
/// registered archives alike, through the archive manager.
bool readResourceFile(const QString& pathOrUrl, QByteArray& out)
{
    const QString normalized = Ptv::Core::UrlUtils::normalizeDriveLetter(pathOrUrl);
    // The archive manager is addressed by URL, so a plain path becomes a file URL while a string
    // that has a scheme passes unchanged.
    const QString url =
        Ptv::Core::UrlUtils::hasScheme(normalized) ? normalized : Ptv::Core::UrlUtils::fromLocalFile(normalized);
    Ptv::Archive::ArchiveManager& archives = Ptv::Archive::ArchiveManager::instance();
    if (!archives.getArchive(url, Ptv::Archive::ArchiveManager::ServeLocalFiles))
        return false;
    const std::shared_ptr<QIODevice> device = archives.getDevice(url, Ptv::Archive::ArchiveManager::ServeLocalFiles);
    if (!device)
        return false;
    // An empty file also answers true here; loadContent tells that case apart by looking at the
    // bytes.
    out = device->readAll();
    return true;
}

/// Whether the path or URL names a local object that is neither a regular
/// file nor a folder (a FIFO, a device, a socket): nothing is read from it.
bool namesSpecialFile(const QString& pathOrUrl)
{
    const QString normalized = Ptv::Core::UrlUtils::normalizeDriveLetter(pathOrUrl);
    if (normalized.isEmpty())
        return false;
    QString local = normalized;
    if (Ptv::Core::UrlUtils::hasScheme(normalized)) {
        if (!Ptv::Core::UrlUtils::isFileScheme(normalized))
            return false;
        local = Ptv::Core::UrlUtils::toLocalFile(normalized);
    }
    const QFileInfo info(local);
    // The existence test comes first because a missing path is neither file nor folder either, and
    // would otherwise be logged as a special file.
    return info.exists() && !info.isFile() && !info.isDir();
}

/// The bytes of embedded data: Base64 of compressed bytes whose 4-byte
/// length header must announce the recorded length, so that damaged or
/// hostile data cannot make the reader allocate what it claims.
QByteArray decodeEmbeddedData(const Ptv::MVXData::Content::BinEmbedded& embedded)
{
    const QByteArray compressed = QByteArray::fromBase64(QByteArray::fromStdString(embedded.strdata.value()));
    // Without four bytes there is no header to read, and the big-endian read below would run past
    // the end.
    if (compressed.size() < 4)
        return {};
    const quint32 announced = qFromBigEndian<quint32>(compressed.constData());
    // A header of 00 00 01 00 announces 256 bytes and passes only when the recorded length is 256
    // as well.
    if (announced != embedded.datalength.value())
        return {};
    return DataTools::uncompress(compressed);
}

} // namespace

ResourceResolver::ResourceResolver(const ResourceBox& resource, const Ptv::Core::UVTileCoordinate& tile)
    : QObject(nullptr)
    , Resolver(resource, tile)
{
    scheduleWatcherUpdate();
}

ResourceResolver::~ResourceResolver()
{
    // Releasing the watch takes it out of the shared registry and its pending queue while the
    // resolver's other members still exist.
    m_watch.reset();
}

int ResourceResolver::sourceKind() const
{
    return ResourceListener::getSourceKindFromBox(m_resource);
}

QString ResourceResolver::getFilePath() const
{
    // Embedded data has no path, and callers read the empty string as nothing to watch and no file
    // to write.
    if (ResourceListener* listener = ResourceListener::getOrCreate(m_resource);
        listener && listener->getSourceKind() == ResourceListener::Embedded)
        return QString();
    return getResourceTilePath(m_tile, m_resource);
}

bool ResourceResolver::resolvedFileExists() const
{
    const QString path = getFilePath();
    return !path.isEmpty() && Ptv::Core::PathStatus(path).exists();
}

bool ResourceResolver::fileExists() const
{
    // Must come before the source is looked at, since the box may be null or the resource
    // detached.
    if (!m_resource || !m_resource->isAttachedToRoot())
        return false;
    if (sourceKind() == ResourceListener::Embedded) {
        const auto* embedded = m_resource->source.childAs<Ptv::MVXData::Content::BinEmbedded>();
        // The recorded length answers without decoding anything, so a later load can still come
        // back empty.
        return embedded && embedded->datalength.value() != 0;
    }
    return resolvedFileExists();
}

ResourceListener* ResourceResolver::getResourceListener() const
{
    return ResourceListener::getOrCreate(m_resource);
}

bool ResourceResolver::isNotEmbedded() const
{
    return sourceKind() != ResourceListener::Embedded;
}

QByteArray ResourceResolver::getContent()
{
    // A failed load leaves the buffer empty, so the next call tries the source again.
    if (m_content.isEmpty() && !loadContent()) {
        const QString path = isNotEmbedded() ? getFilePath() : QString();
        // A log sink may let this resolver go (the resource deleted): the
        // answer, nothing read, is not taken from it.
        Ptv::Core::Log::warning(resolverLogCategory,
                                namesSpecialFile(path)
                                    ? QStringLiteral("Unreachable resource: \"%1\" is not a regular file").arg(path)
                                    : QStringLiteral("Unreachable resource"));
        return QByteArray();
    }
    return m_content;
}

void ResourceResolver::setContent(const QByteArray& content)
{
    m_content = content;
    m_dirty = true;
    // Path and kind are taken together with the bytes; commit compares both with the values of its
    // own moment.
    m_dirtyPath = getFilePath();
    m_dirtyKind = sourceKind();
}

bool ResourceResolver::clearContent(bool notify)
{
    if (m_content.isEmpty())
        return true;
    // Emptied before the signal, so that a receiver asking for the content reads the source anew.
    m_content.clear();
    if (notify)
        changed();
    return true;
}

bool ResourceResolver::reload()
{
    // loadContent returns at once while bytes are held, so they must go first; when the read then
    // fails, the resolver stays empty and emits nothing.
    m_content.clear();
    const bool loaded = loadContent();
    if (loaded)
        changed();
    return loaded;
}

bool ResourceResolver::loadContent()
{
    if (!m_content.isEmpty())
        return true;
    // The file's status is noted before its bytes are read, so a change made during the read still
    // differs from it and is reported.
    scheduleWatcherUpdate();

    QByteArray bytes;
    if (sourceKind() == ResourceListener::Embedded) {
        const auto* embedded = m_resource->source.childAs<Ptv::MVXData::Content::BinEmbedded>();
        if (embedded)
            bytes = decodeEmbeddedData(*embedded);
    } else if (!readResourceFile(getFilePath(), bytes)) {
        return false;
    }
    // Zero bytes count as a failed load: a linked file of length 0 gives false, and getContent
    // logs its warning.
    if (!bytes.isEmpty()) {
        m_content = bytes;
        m_dirty = false;
    }
    return !m_content.isEmpty();
}

bool ResourceResolver::commit()
{
    if (!m_dirty)
        return true;
    const int kind = sourceKind();
    // Bytes set for a linked file must not land in embedded data, or the reverse. They stay marked
    // as unwritten, so a commit can succeed once the source is of the first kind again.
    if (kind != m_dirtyKind) {
        Ptv::Core::Log::warning(resolverLogCategory,
                                QStringLiteral("Resource not written: its source changed since its content was set"));
        return false;
    }
    bool written = false;
    // The modification of embedded bytes wakes the resource's users, who
    // may let this resolver go.
    const Ptv::Core::LifeGuard alive(this);
    if (kind == ResourceListener::Embedded)
        written = commitEmbedded();
    else
        written = commitToFile();
    if (written && alive)
        m_dirty = false;
    return written;
}

bool ResourceResolver::commitToFile()
{
    // The bytes go only where they were set for: a path taken from the
    // package that changed since (a relocation, an undo) is not written.
    const QString path = getFilePath();
    if (path.isEmpty() || path != m_dirtyPath) {
        Ptv::Core::Log::warning(resolverLogCategory,
                                QStringLiteral("Resource not written: its file changed since its content was set"));
        return false;
    }
    // Empty bytes would only truncate the user's file; a variable left in
    // the path or a URL of something else than a local file names no file
    // that may be written.
    const QString local = Ptv::Core::UrlUtils::hasScheme(path) ? (QUrl(path).isLocalFile() ? Ptv::Core::UrlUtils::localFile(QUrl(path))
                                                                                             : QString())
                                                               : path;
    const QFileInfo info(local);
    // A name such as "wood_$(udim).png" that kept its variable is refused here.
    if (m_content.isEmpty() || local.isEmpty() || local.contains(QLatin1String("$("))
        || !Ptv::Core::System::isSaveTarget(info.absoluteFilePath())) {
        Ptv::Core::Log::warning(resolverLogCategory, QStringLiteral("Resource not written to %1").arg(path));
        return false;
    }
    // Written beside and renamed over the file: a failure leaves the file
    // as it was.
    if (!Ptv::Core::FileDoorQt::writeFile(info.absoluteFilePath(), m_content)) {
        Ptv::Core::Log::warning(resolverLogCategory, QStringLiteral("Resource not written to %1").arg(path));
        return false;
    }
    // No signal is emitted for the write itself; when the path is watched, the watch notices the
    // rewritten file and leads to a reload.
    return true;
}

bool ResourceResolver::commitEmbedded()
{
    const QSharedPointer<Ptv::Data::DataModifierAsync> modifier =
        Ptv::Core::ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>();
    if (!modifier)
        return false;
    // The modification works on copies and never on members, because the resolver may be deleted
    // while it runs.
    const ResourceBox resource = m_resource;
    const QByteArray content = m_content;
    bool written = false;
    modifier->executeModification(
        [resource, content, &written](Ptv::Data::ModificationContext& context) {
            auto* embedded =
                resource ? resource->source.childAs<Ptv::MVXData::Content::BinEmbedded>() : nullptr;
            if (!embedded)
                return false;
            // This is the uncompressed size, which decodeEmbeddedData checks against the header.
            // Both values change in one modification, so an undo cannot separate them.
            embedded->datalength.setValue(context, static_cast<unsigned int>(content.size()));
            embedded->strdata.setValue(context, DataTools::compress(content).toBase64().toStdString());
            written = true;
            return true;
        },
        QString(), QString());
    return written;
}

void ResourceResolver::scheduleWatcherUpdate()
{
    if (sourceKind() == ResourceListener::Embedded)
        return;
    // Runs even when a timer is pending, since the path may have changed after that timer was
    // started.
    noteFileStatus();
    if (m_watcherTimer > 0)
        return;
    m_watcherTimer = startTimer(1, Qt::CoarseTimer);
}

void ResourceResolver::noteFileStatus()
{
    const QString path = getFilePath();
    // Noting the same path twice would hide a change: if the file had 100 bytes at first and 200
    // at the second call, a watch starting from 200 would see no difference.
    if (path.isEmpty() || path == m_seenPath || (m_watch && m_watch->filePath() == path))
        return;
    m_seenPath = path;
    m_seenStatus = ResourceFileWatch::statusOf(path);
}

void ResourceResolver::stopWatcherTimer()
{
    if (m_watcherTimer <= 0)
        return;
    killTimer(m_watcherTimer);
    m_watcherTimer = 0;
}

QString ResourceResolver::getWatchedFolder() const
{
    return m_watch ? m_watch->watchedFolder() : QString();
}

void ResourceResolver::timerEvent(QTimerEvent* event)
{
    if (m_watcherTimer > 0 && event->timerId() == m_watcherTimer)
        updateWatchers();
}

void ResourceResolver::updateWatchers()
{
    // A Qt timer repeats until killed; stopping it here makes each schedule run once and lets the
    // next one start a new timer.
    stopWatcherTimer();
    // The status kept for this watch serves it alone.
    const QString seenPath = std::exchange(m_seenPath, QString());
    if (sourceKind() == ResourceListener::Embedded)
        return;
    const QString path = getFilePath();
    if (path.isEmpty()) {
        m_watch.reset();
        return;
    }
    if (m_watch && m_watch->filePath() == path)
        return;
    // The noted status applies only to its own path. If it was taken for a.png and the resource
    // now names b.png, the watch starts from the present status of b.png.
    auto watch = std::make_shared<ResourceFileWatch>(
        path, seenPath == path ? std::optional<ResourceFileWatch::Status>(m_seenStatus) : std::nullopt);
    // Connecting after construction loses nothing: the constructor only queues a difference, and
    // the registry's timer reports it later.
    connect(watch.get(), &ResourceFileWatch::fileContentChanged, this, &ResourceResolver::onFileContentChanged);
    connect(watch.get(), &ResourceFileWatch::existChanged, this, &ResourceResolver::onFileExistChanged);
    m_watch = std::move(watch);
}

void ResourceResolver::onFileContentChanged()
{
    // Dropped so that loadContent really reads the file; bytes set but not yet committed are
    // dropped too. When the read fails, users are not told here.
    m_content.clear();
    if (loadContent())
        changed();
}

void ResourceResolver::onFileExistChanged(bool exists)
{
    // A file that appears is also reported as a content change, which does the loading; acting
    // here too would read it twice.
    if (exists)
        return;
    const Ptv::Core::LifeGuard alive(this);
    clearContent(true);
    if (!alive)
        return;
    // clearContent is silent when no bytes were held, so this emission tells the users of a
    // resolver that had loaded nothing.
    changed();
}

} // namespace Ptv::MVXDataControl
