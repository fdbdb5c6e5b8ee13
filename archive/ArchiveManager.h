#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

#include "archive/ArchiveFileInfo.h"

class QIODevice;

namespace Ptv::Archive {

class ArchiveProvider;

/// The process-wide registry that maps URLs to archives. A client asks for
/// a URL and gets the description of what is behind it, a device open for
/// reading on it, or the URLs of a folder's entries. The registered archive
/// whose URL contains the asked URL answers (archives found inside it are
/// registered on the way through the providers); the empty URL always holds
/// the archive of local files, which answers every other URL when the flag
/// `ServeLocalFiles` is given. Thread-safe: one recursive lock guards the
/// registry; providers and archives are called without it (a provider may
/// throw, add a provider, or wait for a thread that asks the manager), and
/// the signals are emitted without it (a slot may end the manager).
class ArchiveManager : public QObject
{
    Q_OBJECT

public:
    /// Flags of the queries.
    enum Flag {
        ApplyExclusions = 1, ///< hide URLs that the excluded patterns match whole
        ApplySuffixRules = 2, ///< apply the allowed suffixes and the archive's filters
        ServeLocalFiles = 4, ///< let the local-files archive answer
        RegisteredOnly = 8, ///< a URL no registered archive contains gets no answer
    };

    /// The one manager of the process, made on first use.
    static ArchiveManager& instance();

    /// A manager of its own (the process uses `instance`), holding only the
    /// local-files archive.
    ArchiveManager();
    ~ArchiveManager() override;

    /// The description of the URL (the empty URL describes the root); null
    /// when nothing answers or the answer is filtered out.
    std::shared_ptr<ArchiveFileInfo> getArchive(const QString& url, int flags);
    /// A device open for reading on the URL; null when none.
    std::shared_ptr<QIODevice> getDevice(const QString& url, int flags);
    /// The full URLs of the entries of the folder at the URL (the empty
    /// URL lists the registered top-level archives).
    QStringList getFileList(const QString& url, int flags);
    bool exists(const QString& url, int flags);

    /// Registers an archive at the URL through the providers; the wildcard
    /// (case-insensitive) and the suffixes hide files found through it.
    /// True when registered (or registered already).
    bool addUrl(const QString& url, const QString& wildcard, const QStringList& suffixes, int flags);
    /// Drops the archive registered at the URL and those inside it.
    void removeUrl(const QString& url);
    /// Regular expressions of URLs hidden by `ApplyExclusions`.
    void setExcludedPatterns(const QStringList& patterns);
    /// Suffixes (any case) that `ApplySuffixRules` lets through.
    void addAllowedSuffixes(const QStringList& suffixes);
    /// Appends a provider; earlier ones are asked first. A provider may add
    /// one from inside its call: the search under way asks the providers
    /// there were when it began.
    void addProvider(const std::shared_ptr<ArchiveProvider>& provider);
    /// The URLs registered through `addUrl`, in order.
    QStringList getUrls() const;

Q_SIGNALS:
    void urlAdded(const QString& url);
    void urlRemoved(const QString& url);
    void urlChanged(const QString& url);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Ptv::Archive
