#pragma once

#include "core/LazySignal.h"

#include <QObject>
#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::Core {
class FileStatusWatcher;
}

namespace Ptv::MVXData::Content {
class Package;
}

namespace Ptv::MVXDataControl {

class PackageEntryTableListener;

/// What the packages list knows of one loaded package beyond its content:
/// the uid other packages refer to it by, the file it was read from or saved
/// to, and the live status of that file.
class PackageEntry : public QObject
{
    Q_OBJECT
public:
    using PackageBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>;

    PackageEntry(const PackageBox& package, const QString& filePath, int uid);
    ~PackageEntry() override;

    QString getFilePath() const;
    /// Watches another file; the table holding the entry follows the change.
    void setFilePath(const QString& path);
    /// The file path in the form paths are compared in
    /// (`canonicalPackageFilePath` when the path was given).
    const QString& getCanonicalFilePath() const { return m_canonicalPath; }
    const PackageBox& getPackage() const { return m_package; }
    void setPackage(const PackageBox& package);
    int getUid() const { return m_uid; }
    /// True until the file's status is known, then its last writability.
    bool isWritable() const;
    /// Turns the forwarding of file content changes on or off.
    void setWatchFileChanges(bool watch);

    /// Emitted with the new writability whenever it changes. A slot may
    /// destroy the entry: no further slot is called.
    Ptv::Core::LazySignal<void(bool)> writableChangedSignal;
    /// Emitted when the file's content changed while watching is on; as
    /// `writableChangedSignal`.
    Ptv::Core::LazySignal<void()> fileContentChangedSignal;

Q_SIGNALS:
    void fileChangedSignal();

private:
    friend class PackageEntryTableListener;

    void onFileContentChanged();

    int m_uid = 0;
    QString m_canonicalPath;
    /// The table that indexes the entry, told when the path changes.
    PackageEntryTableListener* m_table = nullptr;
    PackageBox m_package;
    Ptv::Core::FileStatusWatcher* m_watcher = nullptr;
};

} // namespace Ptv::MVXDataControl
