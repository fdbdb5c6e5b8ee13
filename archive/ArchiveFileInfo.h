#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Ptv::Archive {

/// Description of one path served by an archive: a file or a folder, its
/// name and suffix, when the description was made and, once the archive
/// manager answered with it, the archive and the URL it answered for.
struct ArchiveFileInfo
{
    /// Extra data an archive may attach to a description.
    struct Payload
    {
        QString text;
        QByteArray bytes;
        qint32 number = 0;
    };

    QStringList entries;
    /// Folder: its file name; file: its complete base name (no last suffix).
    QString name;
    /// File: its last suffix without the dot; folder: empty.
    QString suffix;
    /// Set only on the description of the empty URL (the top of the URL
    /// space).
    bool isRoot = false;
    /// A file, not a folder.
    bool isFile = false;
    /// Seconds since 1970-01-01 UTC, 64-bit.
    qint64 time = 0;
    /// The registered URL of the archive that answered (empty for local
    /// files).
    QString archiveUrl;
    std::shared_ptr<QVariantMap> attributes;
    Payload payload;
    /// The normalised URL that was asked for.
    QString url;
};

} // namespace Ptv::Archive
