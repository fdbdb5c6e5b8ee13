#pragma once

#include <QSettings>

#include "core/DefaultSettings.h"

class QIODevice;

namespace Ptv::Core {

/// Settings kept in the XML settings file form: a document element "root"
/// holding one element per key segment, the value as the text of the
/// innermost element. Keys are not case-sensitive.
class XmlSettingsFile : public DefaultSettings
{
public:
    explicit XmlSettingsFile(const QString& fileName);

    /// The XML form as registered with QSettings (registered on first call).
    static QSettings::Format xmlFormat();

    /// Reads a whole document into the map; false (and an empty map) for a
    /// document that is not a complete "root" document.
    static bool readXml(QIODevice& device, QSettings::SettingsMap& map);
    /// Writes the map as a document; false when not every byte could be
    /// written (the settings file is then left as it was).
    static bool writeXml(QIODevice& device, const QSettings::SettingsMap& map);
};

} // namespace Ptv::Core
