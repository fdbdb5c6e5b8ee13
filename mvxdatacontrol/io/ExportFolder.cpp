#include "mvxdatacontrol/io/ExportFolder.h"

#include "core/FileDoorQt.h"
#include "core/UrlUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace Ptv::MVXDataControl {

namespace {

// First line of a marker; a file without it is not taken for a marker.
const QByteArray& exportMarkerSignature()
{
    static const QByteArray signature = QByteArrayLiteral("kestrune export 1");
    return signature;
}

// The largest marker read: one relative path a line of every file of an
// export.
constexpr qint64 MaxExportMarkerBytes = qint64(64) << 20;

} // namespace

QString ExportFolder::resolvedPath(const QString& path)
{
    // Resolved as the system walks it: ".." after a link goes up from
    // where the link points, so the text is cleaned only once the existing
    // part is resolved.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList missing;
    QString current = absolute;
    while (true) {
        const QString canonical = QFileInfo(current).canonicalFilePath();
        if (!canonical.isEmpty()) {
            QString resolved = canonical;
            for (const QString& part : std::as_const(missing)) {
                if (!resolved.endsWith(QLatin1Char('/')))
                    resolved += QLatin1Char('/');
                resolved += part;
            }
            return QDir::cleanPath(resolved);
        }
        const QFileInfo info(current);
        const QString parent = info.path();
        if (parent == current || info.fileName().isEmpty())
            return QDir::cleanPath(absolute);
        missing.prepend(info.fileName());
        current = parent;
    }
}

bool ExportFolder::contains(const QString& folder, const QString& path)
{
    return Ptv::Core::UrlUtils::isSubPath(Ptv::Core::UrlUtils::normalizeDriveLetter(path),
                                          Ptv::Core::UrlUtils::normalizeDriveLetter(folder));
}

QString ExportFolder::markerFileName()
{
    return QStringLiteral(".kestrune-export");
}

QString ExportFolder::earlierExportFolderName()
{
    return QStringLiteral(".kestrune-export-earlier");
}

QString ExportFolder::setAsidePath(const QString& relative)
{
    return earlierExportFolderName() + QLatin1Char('/') + relative;
}

QStringList ExportFolder::missingFolders(const QString& path)
{
    QStringList missing;
    for (QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
         !QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink(); folder = QFileInfo(folder).path()) {
        missing.append(folder);
        if (QFileInfo(folder).path() == folder)
            break;
    }
    return missing;
}

void ExportFolder::removeEmptyFolders(const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (QFileInfo(folder).isSymLink() || !QDir().rmdir(folder))
            return;
    }
}

ExportFolder::ExportFolder(const QString& path)
    : m_path(QDir::cleanPath(path))
{
}

bool ExportFolder::prepare(const QStringList& plannedFiles, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    m_earlier.clear();
    m_hadMarker = false;
    m_prepared = false;
    m_setAside.clear();
    m_planned = plannedFiles;
    m_createdFolders.clear();

    const QString setAsidePrefix = earlierExportFolderName() + QLatin1Char('/');
    for (const QString& file : plannedFiles) {
        if (file == earlierExportFolderName() || file.startsWith(setAsidePrefix))
            return fail(QStringLiteral("Export folder %1 cannot receive %2: that name is kept for an earlier export")
                            .arg(m_path, file));
    }

    const QFileInfo info(m_path);
    if (info.isSymLink())
        return fail(QStringLiteral("Export folder %1 is a symbolic link; it is left untouched").arg(m_path));

    QStringList listed;
    if (info.exists()) {
        if (!info.isDir())
            return fail(QStringLiteral("Export folder %1 exists and is not a folder").arg(m_path));
        m_hadMarker = readMarker(listed);
        if (!m_hadMarker) {
            const QDir dir(m_path);
            if (!dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
                return fail(QStringLiteral("Export folder %1 already exists and was not written by an export; it is "
                                           "left untouched")
                                .arg(m_path));
        }
        // A planned file that is there and was not written by an export is
        // the user's: it must neither be overwritten nor, through the new
        // marker, be removed by a later export.
        const QSet<QString> earlier(listed.cbegin(), listed.cend());
        for (const QString& file : plannedFiles) {
            const QFileInfo target(m_path + QLatin1Char('/') + file);
            if ((target.exists() || target.isSymLink()) && !earlier.contains(file))
                return fail(QStringLiteral("Export folder %1 holds %2, which no earlier export wrote; the folder is "
                                           "left untouched")
                                .arg(m_path, file));
        }
    } else {
        m_createdFolders = missingFolders(m_path);
        if (!QDir().mkpath(m_path)) {
            removeEmptyFolders(m_createdFolders);
            m_createdFolders.clear();
            return fail(QStringLiteral("Fail to create directory %1").arg(m_path));
        }
    }
    if (QFileInfo(m_path).canonicalFilePath() != m_path) {
        removeEmptyFolders(m_createdFolders);
        m_createdFolders.clear();
        return fail(QStringLiteral("Export folder %1 is reached through a symbolic link; it is left untouched")
                        .arg(m_path));
    }

    // What an interrupted export had set aside is a leftover: the files it
    // left in place are the folder's content now.
    QStringList leftovers;
    for (const QString& file : std::as_const(listed))
        (file.startsWith(setAsidePrefix) ? leftovers : m_earlier).append(file);

    // The marker comes first and names what is to be set aside, where it
    // goes, and what is to be written: an export killed at any point leaves
    // nothing that a later export would not take back.
    if (!listed.isEmpty()) {
        QStringList all = listed;
        for (const QString& file : std::as_const(m_earlier))
            all.append(setAsidePath(file));
        QSet<QString> inAll(all.cbegin(), all.cend());
        for (const QString& file : plannedFiles) {
            if (!inAll.contains(file)) {
                inAll.insert(file);
                all.append(file);
            }
        }
        if (!writeMarker(all, error))
            return false;
        if (!removeListed(leftovers, error))
            return false;
        for (const QString& file : std::as_const(m_earlier)) {
            bool moved = false;
            if (!moveListed(file, setAsidePath(file), &moved, error)) {
                rollBack(nullptr);
                return false;
            }
            if (moved)
                m_setAside.append(file);
        }
        removeEmptyFoldersOf(m_earlier);
    }
    QStringList marked;
    for (const QString& file : std::as_const(m_setAside))
        marked.append(setAsidePath(file));
    marked.append(plannedFiles);
    if (!writeMarker(marked, error)) {
        rollBack(nullptr);
        return false;
    }
    m_prepared = true;
    return true;
}

bool ExportFolder::commit(QString* error)
{
    QStringList setAside;
    for (const QString& file : std::as_const(m_setAside))
        setAside.append(setAsidePath(file));
    QString reason;
    removeListed(setAside, &reason);
    m_setAside.clear();
    m_earlier.clear();
    m_createdFolders.clear();
    m_prepared = false;
    return writeMarker(m_planned, error);
}

bool ExportFolder::rollBack(QString* error)
{
    return rollBack(m_planned, error);
}

bool ExportFolder::rollBack(const QStringList& written, QString* error)
{
    bool complete = true;
    QString reason;
    const auto failed = [&](const QString& text) {
        if (complete && error)
            *error = text;
        complete = false;
    };
    // What this export wrote: once prepared, no planned file was there
    // before it (an earlier export's was set aside, a user's refused).
    if (m_prepared) {
        const QSet<QString> planned(m_planned.cbegin(), m_planned.cend());
        QStringList own;
        for (const QString& file : written) {
            if (planned.contains(file))
                own.append(file);
        }
        if (!removeListed(own, &reason))
            failed(reason);
        // The folders made for planned files go too, when left empty.
        removeEmptyFoldersOf(m_planned);
    }
    m_prepared = false;

    QStringList marked = m_earlier;
    for (const QString& file : std::as_const(m_setAside)) {
        bool moved = false;
        if (!moveListed(setAsidePath(file), file, &moved, &reason) || !moved) {
            failed(reason.isEmpty() ? QStringLiteral("Fail to put %1 of an earlier export back").arg(file) : reason);
            marked.append(setAsidePath(file));
        }
    }
    QStringList setAside;
    for (const QString& file : std::as_const(m_setAside))
        setAside.append(setAsidePath(file));
    removeEmptyFoldersOf(setAside);
    m_setAside.clear();

    const QString marker = m_path + QLatin1Char('/') + markerFileName();
    if (m_hadMarker || !complete) {
        if (!writeMarker(marked, &reason))
            failed(reason);
    } else if (!Ptv::Core::FileDoorQt::removeFile(marker) && QFileInfo(marker).isFile()) {
        failed(QStringLiteral("Fail to remove %1").arg(marker));
    }
    removeEmptyFolders(m_createdFolders);
    m_createdFolders.clear();
    m_earlier.clear();
    return complete;
}

bool ExportFolder::isSafeTarget(const QString& filePath) const
{
    const QString cleaned = QDir::cleanPath(filePath);
    if (!contains(m_path, cleaned) || cleaned == m_path)
        return false;
    const QString folder = QFileInfo(cleaned).path();
    return QFileInfo(folder).canonicalFilePath() == folder;
}

bool ExportFolder::copyFile(const QString& from, const QString& to, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QFileInfo source(from);
    if (!source.exists())
        return fail(QStringLiteral("%1 does not exist").arg(from));
    if (!source.isFile())
        return fail(QStringLiteral("%1 is not a regular file").arg(from));
    const QFileInfo target(to);
    if (target.exists() || target.isSymLink())
        return fail(QStringLiteral("%1 exists already").arg(to));

    QString reason;
    if (!Ptv::Core::FileDoorQt::copyFile(from, to, Ptv::Core::FileDoor::Existing::Keep, &reason))
        return fail(reason);
    return true;
}

bool ExportFolder::moveFile(const QString& from, const QString& to, QString* error)
{
    // Never replacing what appeared at the target since it was checked.
    const QFileInfo source(from);
    if (source.isFile() && !source.isSymLink()) {
        QString reason;
        if (Ptv::Core::FileDoorQt::moveFile(from, to, &reason))
            return true;
        const QFileInfo target(to);
        if (error)
            *error = target.exists() || target.isSymLink() ? QStringLiteral("%1 exists already").arg(to) : reason;
        return false;
    }
    if (!copyFile(from, to, error))
        return false;
    Ptv::Core::FileDoorQt::removeFile(from);
    return true;
}

bool ExportFolder::readMarker(QStringList& listed) const
{
    listed.clear();
    const QString path = m_path + QLatin1Char('/') + markerFileName();
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    QByteArray text;
    if (!Ptv::Core::FileDoorQt::readFile(path, MaxExportMarkerBytes, text))
        return false;
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first() != exportMarkerSignature())
        return false;
    QSet<QString> seen(listed.cbegin(), listed.cend());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString relative = QString::fromUtf8(lines.at(i));
        if (isPlainRelativePath(relative) && !seen.contains(relative)) {
            seen.insert(relative);
            listed.append(relative);
        }
    }
    return true;
}

bool ExportFolder::writeMarker(const QStringList& files, QString* error) const
{
    const QString path = m_path + QLatin1Char('/') + markerFileName();
    QByteArray text = exportMarkerSignature() + '\n';
    for (const QString& file : files)
        text += file.toUtf8() + '\n';
    QString reason;
    if (Ptv::Core::FileDoorQt::writeFile(path, text, &reason))
        return true;
    if (error)
        *error = QStringLiteral("Fail to write file %1: %2").arg(path, reason);
    return false;
}

bool ExportFolder::removeListed(const QStringList& listed, QString* error) const
{
    for (const QString& relative : listed) {
        const QString file = m_path + QLatin1Char('/') + relative;
        // A file reached through a link in its folders lies elsewhere: it is
        // none of the export's business.
        if (!isSafeTarget(file))
            continue;
        const QFileInfo info(file);
        if (!info.exists() && !info.isSymLink())
            continue;
        if (info.isDir() && !info.isSymLink())
            continue;
        // A link is removed itself, never what it points to.
        if (!Ptv::Core::FileDoorQt::removeFile(file)) {
            if (error)
                *error = QStringLiteral("Fail to remove %1 of an export").arg(file);
            return false;
        }
    }
    removeEmptyFoldersOf(listed);
    return true;
}

bool ExportFolder::moveListed(const QString& from, const QString& to, bool* moved, QString* error) const
{
    *moved = false;
    const QString source = m_path + QLatin1Char('/') + from;
    if (!isSafeTarget(source))
        return true;
    const QFileInfo info(source);
    if ((!info.exists() && !info.isSymLink()) || (info.isDir() && !info.isSymLink()))
        return true;
    const QString target = m_path + QLatin1Char('/') + to;
    const QString folder = QFileInfo(target).path();
    const QFileInfo taken(target);
    // A rename moves a link itself, never what it points to, and replaces
    // nothing: the place must be free.
    if (!QDir().mkpath(folder) || !isSafeTarget(target) || taken.exists() || taken.isSymLink()
        || !Ptv::Core::FileDoorQt::moveFile(source, target)) {
        if (error)
            *error = QStringLiteral("Fail to move %1 of an export to %2").arg(source, target);
        return false;
    }
    *moved = true;
    return true;
}

void ExportFolder::removeEmptyFoldersOf(const QStringList& listed) const
{
    QStringList folders;
    QSet<QString> seen;
    for (const QString& relative : listed) {
        const QString file = m_path + QLatin1Char('/') + relative;
        for (QString folder = QFileInfo(file).path(); folder != m_path && contains(m_path, folder);
             folder = QFileInfo(folder).path()) {
            if (seen.contains(folder))
                break; // and so are the folders above it
            seen.insert(folder);
            folders.append(folder);
        }
    }
    // Deepest first; a folder that still holds something stays.
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/')); });
    for (const QString& folder : std::as_const(folders)) {
        if (QFileInfo(folder).isSymLink())
            continue;
        // What killed saves left there does not keep a folder.
        Ptv::Core::FileDoorQt::removeStaleTemporaries(folder);
        QDir().rmdir(folder);
    }
}

bool ExportFolder::isPlainRelativePath(const QString& relative)
{
    // No absolute path, resource path or drive letter.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.startsWith(QLatin1Char(':'))
        || (relative.size() > 1 && relative.at(1) == QLatin1Char(':')))
        return false;
    if (QDir::cleanPath(relative) != relative)
        return false;
    const QStringList parts = relative.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."))
        && relative != markerFileName();
}

} // namespace Ptv::MVXDataControl
