#include "archive/ArchiveManager.h"

#include "core/FirstFailure.h"
#include "core/LifeGuard.h"

#include <future>
#include <optional>
#include <thread>

#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include "archive/ArchiveProvider.h"
#include "archive/ArchiveUrls.h"
#include "archive/DefaultArchive.h"
#include "archive/IArchive.h"
#include "archive/IArchiveListener.h"
#include "core/UrlUtils.h"

namespace Ptv::Archive {

class ArchiveManager::Impl : public IArchiveListener
{
public:
    struct Record
    {
        std::shared_ptr<IArchive> archive;
        std::optional<QRegularExpression> filter;
        QStringList suffixes;
    };
    using Registry = QMap<QString, Record>;

    explicit Impl(ArchiveManager* owner) : owner(owner)
    {
        registry.insert(QString(), Record{std::make_shared<DefaultArchive>(), std::nullopt, {}});
    }

    void archiveChanged(IArchive* archive, const QString& path) override
    {
        Registry copy;
        {
            QMutexLocker locker(&lock);
            copy = registry;
        }
        QString url;
        for (auto it = copy.cbegin(); it != copy.cend(); ++it) {
            if (it.value().archive.get() == archive) {
                url = it.key();
                break;
            }
        }
        Q_EMIT owner->urlChanged(ArchiveUrls::joinUrl(url, path));
    }

    /// Whether the registered URL is the asked URL or contains it.
    static bool contains(const QString& registered, const QString& url)
    {
        using Ptv::Core::UrlUtils::normalizeDriveLetter;
        return !registered.isEmpty()
            && Ptv::Core::UrlUtils::isSubPath(normalizeDriveLetter(url), normalizeDriveLetter(registered));
    }

    /// Drops the entry and every entry inside its archive; false for the
    /// empty URL and for a URL not registered. The lock is held.
    bool removeEntry(const QString& url)
    {
        if (url.isEmpty())
            return false;
        const auto found = registry.constFind(url);
        if (found == registry.constEnd())
            return false;
        const std::shared_ptr<IArchive> removed = found.value().archive;
        QStringList doomed{url};
        for (auto it = registry.cbegin(); it != registry.cend(); ++it) {
            for (std::shared_ptr<IArchive> parent = it.value().archive ? it.value().archive->parent() : nullptr;
                 parent; parent = parent->parent()) {
                if (parent == removed) {
                    doomed.append(it.key());
                    break;
                }
            }
        }
        for (const QString& key : std::as_const(doomed))
            registry.remove(key);
        return true;
    }

    /// Registers the archive a provider makes over the path inside the
    /// parent; true when registered, pending on this thread or present
    /// already (`made`, when given, tells whether this call registered it).
    /// The providers are asked without the lock: one may read its file,
    /// throw, wait for a thread that asks the manager, or add a provider.
    /// A thread that asks for a URL another thread is opening waits for
    /// that opening's answer.
    bool registerUrl(const std::optional<QString>& parentUrl, const QString& path,
                     const std::optional<QRegularExpression>& filter, const QStringList& suffixes, int flags,
                     bool* made = nullptr)
    {
        if (made)
            *made = false;
        std::shared_ptr<IArchive> parent;
        QList<std::shared_ptr<ArchiveProvider>> asked;
        {
            QMutexLocker locker(&lock);
            if (parentUrl) {
                const auto found = registry.constFind(*parentUrl);
                if (found != registry.constEnd())
                    parent = found.value().archive;
            }
            asked = providers;
        }
        std::shared_ptr<ArchiveProvider> chosen;
        // A provider may add another from inside its call: the providers
        // there were when the search began are asked (the copy taken above).
        for (const std::shared_ptr<ArchiveProvider>& provider : std::as_const(asked)) {
            if (provider && provider->canOpen(parent, path)) {
                chosen = provider;
                break;
            }
        }
        if (!chosen)
            return false;
        const QString key = ArchiveUrls::joinUrl(parentUrl.value_or(QString()), path);
        std::promise<bool> answer;
        {
            QMutexLocker locker(&lock);
            if (registry.contains(key))
                return true;
            const auto opening = pending.constFind(key);
            if (opening != pending.constEnd()) {
                // Asked again from inside its own opening: it is under way.
                if (opening->thread == std::this_thread::get_id())
                    return true;
                const std::shared_future<bool> opened = opening->opened;
                locker.unlock();
                return opened.get();
            }
            pending.insert(key, Opening{std::this_thread::get_id(), answer.get_future().share()});
        }
        bool registered = false;
        // The opening ends whatever the provider does, and the threads
        // waiting for it hear how.
        const auto settle = qScopeGuard([&] {
            {
                QMutexLocker locker(&lock);
                pending.remove(key);
            }
            answer.set_value(registered);
        });
        const std::shared_ptr<IArchive> archive = chosen->open(parent, path, key, flags);
        if (!archive)
            return false; // the provider made nothing: nothing is registered
        archive->setListener(this);
        QMutexLocker locker(&lock);
        if (!registry.contains(key)) {
            registry.insert(key, Record{archive, filter, suffixes});
            if (made)
                *made = true;
        }
        registered = true;
        return true;
    }

    /// The root that answers for the URL inside the root's archive,
    /// following files found inside it.
    QString resolveNestedUrl(QString root, const QString& url)
    {
        for (;;) {
            if (url == root)
                return root;
            Record record;
            {
                QMutexLocker locker(&lock);
                record = registry.value(root);
            }
            if (!record.archive)
                return root;
            const QString path = ArchiveUrls::relativeUrl(root, url);
            if (const std::shared_ptr<ArchiveFileInfo> info = record.archive->fileInfo(path)) {
                if (!info->isFile)
                    return root;
                return registerUrl(root, path, record.filter, record.suffixes, ApplyExclusions) ? url : root;
            }
            QString parent = path;
            for (;;) {
                const QString up = QFileInfo(parent).path();
                if (up == parent)
                    return root;
                parent = up;
                const std::shared_ptr<ArchiveFileInfo> info = record.archive->fileInfo(parent);
                if (!info)
                    continue;
                if (!info->isFile || !registerUrl(root, parent, record.filter, record.suffixes, ApplyExclusions))
                    return root;
                break;
            }
            const QString nested = ArchiveUrls::joinUrl(root, parent);
            {
                QMutexLocker locker(&lock);
                if (!registry.contains(nested))
                    registry.insert(nested, Record());
            }
            root = nested;
        }
    }

    /// The registered URL that answers for the (normalised) URL; none when
    /// `RegisteredOnly` is given and no registered archive contains it.
    std::optional<QString> resolveRootUrl(const QString& url, int flags)
    {
        Registry copy;
        {
            QMutexLocker locker(&lock);
            copy = registry;
        }
        QStringList invalid;
        std::optional<QString> matched;
        for (auto it = copy.cend(); it != copy.cbegin();) {
            --it;
            if (!contains(it.key(), url))
                continue;
            if (it.value().archive && it.value().archive->exists(QString())) {
                matched = it.key();
                break;
            }
            invalid.append(it.key());
        }
        if (!invalid.isEmpty()) {
            QStringList removed;
            {
                QMutexLocker locker(&lock);
                for (const QString& key : std::as_const(invalid)) {
                    if (removeEntry(key))
                        removed.append(key);
                }
            }
            // Announced outside the lock (a slot may wait for a thread that
            // resolves a URL); a slot may end the manager.
            // A slot's exception leaves once every removal is announced.
            const Ptv::Core::LifeGuard alive(owner);
            Ptv::Core::FirstFailure failure;
            for (const QString& key : std::as_const(removed)) {
                failure.run([&] { Q_EMIT owner->urlRemoved(key); });
                if (!alive)
                    break;
            }
            failure.rethrow();
            if (!alive)
                return std::nullopt;
        }
        if (matched)
            return resolveNestedUrl(*matched, url);
        if (flags & RegisteredOnly)
            return std::nullopt;
        return resolveNestedUrl(QString(), url);
    }

    /// Whether the URL (described by the record, when there is one) is
    /// hidden by the exclusions, the allowed suffixes or the root's rules.
    bool isFiltered(const ArchiveFileInfo* info, const QString& url, const Record& root, int flags)
    {
        QRegularExpression exclusion;
        QSet<QString> allowed;
        {
            QMutexLocker locker(&lock);
            exclusion = excluded;
            allowed = allowedSuffixes;
        }
        bool hidden = false;
        if ((flags & ApplyExclusions) && !exclusion.pattern().isEmpty()) {
            const QRegularExpressionMatch match = exclusion.match(url);
            hidden = match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == url.size();
        }
        if (info == nullptr || !(flags & ApplySuffixRules))
            return hidden;
        const QString suffix = info->suffix.toLower();
        if (!hidden && !allowed.isEmpty() && info->isFile)
            hidden = !allowed.contains(suffix);
        if (!hidden)
            hidden = root.suffixes.contains(suffix);
        if (!hidden && root.filter && !info->suffix.isEmpty())
            hidden = root.filter->match(info->name).hasMatch();
        return hidden;
    }

    /// The answering root and its record for a query on a non-empty URL.
    bool resolve(const QString& url, int flags, QString& root, Record& record)
    {
        const std::optional<QString> resolved = resolveRootUrl(url, flags);
        if (!resolved || (resolved->isEmpty() && !(flags & ServeLocalFiles)))
            return false;
        QMutexLocker locker(&lock);
        const auto found = registry.constFind(*resolved);
        if (found == registry.constEnd() || !found.value().archive)
            return false;
        root = *resolved;
        record = found.value();
        return true;
    }

    /// A non-empty URL resolved to the archive that answers for it.
    struct Located
    {
        QString url;  ///< the normalised URL
        QString root; ///< the answering archive's root URL
        QString path; ///< the path inside that archive
        Record record;
        std::shared_ptr<ArchiveFileInfo> info; ///< what the archive knows of the path, or null
    };

    /// Resolves the URL and reads what its archive knows of it; false when no
    /// archive answers or the flags hide the entry.
    bool locate(const QString& url, int flags, Located& located)
    {
        located.url = ArchiveUrls::normalizeUrl(url);
        if (!resolve(located.url, flags, located.root, located.record))
            return false;
        located.path = ArchiveUrls::relativeUrl(located.root, located.url);
        located.info = located.record.archive->fileInfo(located.path);
        return !isFiltered(located.info.get(), located.url, located.record, flags);
    }

    ArchiveManager* owner;
    Registry registry;
    /// A URL being opened: the opening thread, and the answer the others
    /// asking for it wait for.
    struct Opening
    {
        std::thread::id thread;
        std::shared_future<bool> opened;
    };
    QHash<QString, Opening> pending;
    QList<std::shared_ptr<ArchiveProvider>> providers;
    QRegularExpression excluded;
    QSet<QString> allowedSuffixes;
    mutable QRecursiveMutex lock;
    QStringList addedUrls;
};

ArchiveManager& ArchiveManager::instance()
{
    static ArchiveManager manager;
    return manager;
}

ArchiveManager::ArchiveManager()
    : d(std::make_unique<Impl>(this))
{
}

ArchiveManager::~ArchiveManager() = default;

std::shared_ptr<ArchiveFileInfo> ArchiveManager::getArchive(const QString& url, int flags)
{
    if (url.isEmpty()) {
        auto root = std::make_shared<ArchiveFileInfo>();
        root->isRoot = true;
        return root;
    }
    Impl::Located located;
    if (!d->locate(url, flags, located) || !located.info)
        return nullptr;
    located.info->archiveUrl = located.root;
    located.info->url = located.url;
    return located.info;
}

std::shared_ptr<QIODevice> ArchiveManager::getDevice(const QString& url, int flags)
{
    if (url.isEmpty())
        return nullptr;
    Impl::Located located;
    if (!d->locate(url, flags, located) || !located.info)
        return nullptr;
    return located.record.archive->openDevice(located.path);
}

QStringList ArchiveManager::getFileList(const QString& url, int flags)
{
    QStringList result;
    if (url.isEmpty()) {
        Impl::Registry copy;
        std::shared_ptr<IArchive> top;
        {
            QMutexLocker locker(&d->lock);
            copy = d->registry;
            top = copy.value(QString()).archive;
        }
        for (auto it = copy.cbegin(); it != copy.cend(); ++it) {
            if (it.key().isEmpty() || !it.value().archive)
                continue;
            const std::shared_ptr<IArchive> parent = it.value().archive->parent();
            if ((!parent || parent == top) && !d->isFiltered(nullptr, it.key(), it.value(), flags))
                result.append(it.key());
        }
        return result;
    }
    Impl::Located located;
    if (!d->locate(url, flags, located))
        return result;
    const QString& path = located.path;
    const Impl::Record& record = located.record;
    for (const QString& name : record.archive->list(path)) {
        const QString entryPath =
            name.startsWith(QLatin1Char('/')) ? path + name : path + QLatin1Char('/') + name;
        const std::shared_ptr<ArchiveFileInfo> info = record.archive->fileInfo(entryPath);
        const QString entryUrl = ArchiveUrls::joinUrl(located.url, name);
        if (!d->isFiltered(info.get(), entryUrl, record, flags))
            result.append(entryUrl);
    }
    return result;
}

bool ArchiveManager::exists(const QString& url, int flags)
{
    return getArchive(url, flags) != nullptr;
}

bool ArchiveManager::addUrl(const QString& url, const QString& wildcard, const QStringList& suffixes, int flags)
{
    const QString normalized = ArchiveUrls::normalizeUrl(url);
    {
        QMutexLocker locker(&d->lock);
        if (d->registry.contains(normalized))
            return true;
    }
    std::optional<QRegularExpression> filter;
    if (!wildcard.isEmpty()) {
        filter = QRegularExpression(QRegularExpression::wildcardToRegularExpression(wildcard),
                                    QRegularExpression::CaseInsensitiveOption);
    }
    bool made = false;
    if (!d->registerUrl(std::nullopt, normalized, filter, suffixes, flags, &made))
        return false;
    if (!made)
        return true; // registered by another call
    {
        QMutexLocker locker(&d->lock);
        d->addedUrls.append(normalized);
    }
    // Announced outside the lock: a slot may wait for a thread that asks
    // the manager.
    Q_EMIT urlAdded(normalized);
    return true;
}

void ArchiveManager::removeUrl(const QString& url)
{
    QMutexLocker locker(&d->lock);
    const QString normalized = ArchiveUrls::normalizeUrl(url);
    if (!d->registry.contains(normalized) || !d->removeEntry(normalized))
        return;
    d->addedUrls.removeOne(normalized);
    locker.unlock();
    Q_EMIT urlRemoved(normalized);
}

void ArchiveManager::setExcludedPatterns(const QStringList& patterns)
{
    QMutexLocker locker(&d->lock);
    d->excluded = QRegularExpression(patterns.join(QLatin1Char('|')));
    if (!d->excluded.isValid())
        d->excluded = QRegularExpression();
}

void ArchiveManager::addAllowedSuffixes(const QStringList& suffixes)
{
    QMutexLocker locker(&d->lock);
    for (const QString& suffix : suffixes)
        d->allowedSuffixes.insert(suffix.toLower());
}

void ArchiveManager::addProvider(const std::shared_ptr<ArchiveProvider>& provider)
{
    QMutexLocker locker(&d->lock);
    d->providers.append(provider);
}

QStringList ArchiveManager::getUrls() const
{
    QMutexLocker locker(&d->lock);
    return d->addedUrls;
}

} // namespace Ptv::Archive
