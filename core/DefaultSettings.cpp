#include "core/DefaultSettings.h"

#include <QFileInfo>
#include <QUrl>

#include "core/XmlSettingsFile.h"

namespace Ptv::Core {

struct DefaultSettings::Impl
{
    std::unique_ptr<QSettings> settings;
    Format format = Automatic;

    void resolveAutomatic()
    {
        if (format != Automatic)
            return;
        if (settings->format() == QSettings::NativeFormat)
            format = Native;
        else if (settings->format() == QSettings::IniFormat)
            format = Ini;
    }
};

namespace {

QSettings::Format qtFormat(DefaultSettings::Format format)
{
    switch (format) {
    case DefaultSettings::Native:
        return QSettings::NativeFormat;
    case DefaultSettings::Ini:
        return QSettings::IniFormat;
    case DefaultSettings::Xml:
        return XmlSettingsFile::xmlFormat();
    default:
        return QSettings::InvalidFormat;
    }
}

} // namespace

DefaultSettings::DefaultSettings(const QString& organization, const QString& application, QObject* parent)
    : d(std::make_unique<Impl>())
{
    d->settings = std::make_unique<QSettings>(organization, application, parent);
    d->resolveAutomatic();
}

DefaultSettings::DefaultSettings(const QString& fileName, Format format, QObject* parent)
    : d(std::make_unique<Impl>())
{
    d->settings = std::make_unique<QSettings>(normalizeFileName(fileName), qtFormat(format), parent);
    d->format = format;
    d->resolveAutomatic();
}

DefaultSettings::DefaultSettings(QObject* parent)
    : d(std::make_unique<Impl>())
{
    d->settings = std::make_unique<QSettings>(parent);
    d->resolveAutomatic();
}

DefaultSettings::~DefaultSettings() = default;

QString DefaultSettings::normalizeFileName(const QString& fileName)
{
    if (fileName.isEmpty())
        return fileName;
    QString name = fileName;
    const QUrl url(fileName, QUrl::TolerantMode);
    if (url.isLocalFile())
        name = url.toLocalFile();
    return QFileInfo(name).absoluteFilePath();
}

void DefaultSettings::beginGroup(const QString& prefix)
{
    d->settings->beginGroup(prefix);
}

void DefaultSettings::endGroup()
{
    d->settings->endGroup();
}

QString DefaultSettings::group() const
{
    return d->settings->group();
}

int DefaultSettings::beginReadArray(const QString& prefix)
{
    return d->settings->beginReadArray(prefix);
}

void DefaultSettings::beginWriteArray(const QString& prefix, int size)
{
    d->settings->beginWriteArray(prefix, size);
}

void DefaultSettings::endArray()
{
    d->settings->endArray();
}

void DefaultSettings::setArrayIndex(int index)
{
    d->settings->setArrayIndex(index);
}

QStringList DefaultSettings::allKeys() const
{
    return d->settings->allKeys();
}

QStringList DefaultSettings::childKeys() const
{
    return d->settings->childKeys();
}

QStringList DefaultSettings::childGroups() const
{
    return d->settings->childGroups();
}

void DefaultSettings::setValue(const QString& key, const QVariant& value)
{
    d->settings->setValue(key, value);
}

QVariant DefaultSettings::value(const QString& key, const QVariant& defaultValue) const
{
    return d->settings->value(key, defaultValue);
}

void DefaultSettings::remove(const QString& key)
{
    d->settings->remove(key);
}

bool DefaultSettings::contains(const QString& key) const
{
    return d->settings->contains(key);
}

void DefaultSettings::sync()
{
    d->settings->sync();
}

QString DefaultSettings::fileName() const
{
    return QFileInfo(d->settings->fileName()).absoluteFilePath();
}

bool DefaultSettings::isCaseSensitive() const
{
    return d->format != Xml;
}

DefaultSettings::Format DefaultSettings::format() const
{
    return d->format;
}

QSettings::Status DefaultSettings::status() const
{
    return d->settings->status();
}

QString DefaultSettings::formatExtension(Format format)
{
    switch (format) {
    case Ini:
        return QStringLiteral("ini");
    case Xml:
        return QStringLiteral("xml");
    default:
        return QString();
    }
}

} // namespace Ptv::Core
