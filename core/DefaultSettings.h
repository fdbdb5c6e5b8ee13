#pragma once

#include <memory>

#include <QSettings>

#include "core/ISettings.h"

class QObject;

namespace Ptv::Core {

/// Settings over QSettings: the native store, an INI file or the XML
/// settings file form.
///
/// QSettings reads and writes a private working copy of a settings file,
/// never the file itself: each save (and each sync) gives the copy the
/// file's present contents, QSettings writes its values into it, and unless
/// a fresh read of what it wrote finds every value set and every key the
/// file held, the file is left as it was (with an error in the log under
/// "DefaultSettings" and `status` AccessError). What it wrote is then saved
/// over the file through the file door, so that the file holds its old
/// contents or the whole new ones wherever the save stops, keeps its
/// permissions, owner, group and extended attributes, and a read-only file
/// is left as it was (the save fails then, as above). The private folders
/// of the copies that ended processes left are removed when the next
/// settings file is opened.
/// Automatic saves on the event loop and the save at destruction take the
/// same road.
class DefaultSettings : public ISettings
{
public:
    enum Format { Native = 0, Ini = 1, Xml = 2, Automatic = 3 };

    /// The native store of the organisation's application (user scope).
    DefaultSettings(const QString& organization, const QString& application, QObject* parent = nullptr);
    /// A settings file; the name (a path or a local-file URL) is made
    /// absolute.
    DefaultSettings(const QString& fileName, Format format, QObject* parent = nullptr);
    /// QSettings' default store of the running application.
    explicit DefaultSettings(QObject* parent = nullptr);
    ~DefaultSettings() override;

    DefaultSettings(const DefaultSettings&) = delete;
    DefaultSettings& operator=(const DefaultSettings&) = delete;

    void beginGroup(const QString& prefix) override;
    void endGroup() override;
    QString group() const override;
    int beginReadArray(const QString& prefix) override;
    void beginWriteArray(const QString& prefix, int size = -1) override;
    void endArray() override;
    void setArrayIndex(int index) override;
    QStringList allKeys() const override;
    QStringList childKeys() const override;
    QStringList childGroups() const override;
    void setValue(const QString& key, const QVariant& value) override;
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const override;
    void remove(const QString& key) override;
    bool contains(const QString& key) const override;
    void sync() override;
    QString fileName() const override;
    bool isCaseSensitive() const override;

    /// The storage kind, Automatic resolved where QSettings tells it.
    Format format() const;
    /// The QSettings status after the last sync or read; AccessError after a
    /// save that could not be completed.
    QSettings::Status status() const;

    /// "ini", "xml", or empty.
    static QString formatExtension(Format format);
    /// The name as a settings file path: local-file URLs become paths, and
    /// the result is absolute; empty stays empty.
    static QString normalizeFileName(const QString& fileName);
    /// The settings file whose working copy is at the path (QSettings reads
    /// and writes a private copy of each settings file), for messages; the
    /// path itself when it is no working copy.
    static QString shownFileName(const QString& path);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Ptv::Core
