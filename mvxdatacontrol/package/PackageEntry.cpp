/*
 * Ties one loaded package to its uid and its file, and passes on what a watcher of that file
 * reports. A new path or package is stored in the entry first and then reported to the table, if
 * one is set, together with the old value, so that the table can move the entry from its old key
 * to the new one.
 */
#include "mvxdatacontrol/package/PackageEntry.h"

#include "core/FileStatusWatcher.h"
#include "core/LifeGuard.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/package/PackageEntryTableListener.h"
#include "mvxdatacontrol/package/PackageFilePath.h"

namespace Ptv::MVXDataControl {

PackageEntry::PackageEntry(const PackageBox& package, const QString& filePath, int uid)
    : m_uid(uid)
    , m_canonicalPath(canonicalPackageFilePath(filePath))
    , m_package(package)
    , m_watcher(new Ptv::Core::FileStatusWatcher(filePath, this))
{
    connect(m_watcher, &Ptv::Core::FileStatusWatcher::isWritableChanged, this,
            [this](bool writable) { writableChangedSignal(writable); });
}

PackageEntry::~PackageEntry()
{
    m_package.reset();
}

QString PackageEntry::getFilePath() const
{
    return m_watcher->filePath();
}

void PackageEntry::setFilePath(const QString& path)
{
    if (path == m_watcher->filePath())
        return;
    m_watcher->setFilePath(path);
    const QString previous = m_canonicalPath;
    m_canonicalPath = canonicalPackageFilePath(path);
    // Two spellings of one file, such as "a/../x.mvx" and "x.mvx", change the watched path but not
    // the key, so the table has nothing to move.
    if (m_table && previous != m_canonicalPath)
        m_table->onEntryPathChanged(this, previous);
}

void PackageEntry::setPackage(const PackageBox& package)
{
    if (m_package.get() == package.get())
        return;
    // Taken before the assignment, as the table files the entry under this address.
    const void* previous = m_package.get();
    m_package = package;
    if (m_table)
        m_table->onEntryPackageChanged(this, previous);
}

bool PackageEntry::isWritable() const
{
    return m_watcher->isWritable();
}

void PackageEntry::setWatchFileChanges(bool watch)
{
    // Disconnecting first keeps a repeated call with true from connecting twice, which would run
    // the slot twice for one change.
    disconnect(m_watcher, &Ptv::Core::FileStatusWatcher::fileContentChanged, this,
               &PackageEntry::onFileContentChanged);
    if (watch)
        connect(m_watcher, &Ptv::Core::FileStatusWatcher::fileContentChanged, this,
                &PackageEntry::onFileContentChanged);
}

void PackageEntry::onFileContentChanged()
{
    // A slot may remove the package, and the entry with it.
    const Ptv::Core::LifeGuard alive(this);
    fileContentChangedSignal();
    if (!alive)
        return;
    Q_EMIT fileChangedSignal();
}

} // namespace Ptv::MVXDataControl
