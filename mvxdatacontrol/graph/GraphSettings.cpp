/*
 * Reads and writes two boolean user preferences. Each public function picks a key and passes it to
 * a shared helper, which fetches the preference store anew, so nothing is cached here.
 */
#include "mvxdatacontrol/graph/GraphSettings.h"

#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include "core/ApplicationSettings.h"
#include "core/ISettings.h"

namespace Ptv::MVXDataControl {

namespace {

// The keys are the names under which values are stored: changing one makes earlier saved choices
// read as false.
const QString inContextEditionKey = QStringLiteral("preferences/graph/enableInContextEdition");
const QString conversionNodeKey = QStringLiteral("preferences/graph/insertConversionNode");

bool readGraphPreference(const QString& key)
{
    const QSharedPointer<Ptv::Core::ISettings> settings = Ptv::Core::ApplicationSettings::instance().getUserPreferences();
    // A missing store and a missing key both read as false.
    return settings && settings->value(key, QVariant(false)).toBool();
}

void writeGraphPreference(const QString& key, bool value)
{
    // Without a store the new value is dropped silently.
    if (const QSharedPointer<Ptv::Core::ISettings> settings =
            Ptv::Core::ApplicationSettings::instance().getUserPreferences())
        settings->setValue(key, QVariant(value));
}

} // namespace

bool GraphSettings::enableInContextEdition()
{
    return readGraphPreference(inContextEditionKey);
}

void GraphSettings::setEnableInContextEdition(bool enable)
{
    writeGraphPreference(inContextEditionKey, enable);
}

bool GraphSettings::insertConversionNode()
{
    return readGraphPreference(conversionNodeKey);
}

void GraphSettings::setInsertConversionNode(bool insert)
{
    writeGraphPreference(conversionNodeKey, insert);
}

} // namespace Ptv::MVXDataControl
