/*
 * Checks that the two graph preferences are off by default, are stored under separate keys and
 * stay off when there is no settings delegate. The fixture swaps the process-wide delegate for one
 * that serves an in-memory object, so the tests can read and write the stored values directly
 * without touching real settings. The former delegate is put back after each test.
 */
#include <gtest/gtest.h>

#include "core/ApplicationSettings.h"
#include "core/ApplicationSettingsDefaultDelegate.h"
#include "core/VariantSettings.h"
#include "mvxdatacontrol/graph/GraphSettings.h"

using Ptv::Core::ApplicationSettings;
using Ptv::MVXDataControl::GraphSettings;

namespace {

/// Serves one in-memory "user_preferences" object and records the names
/// asked for.
class GraphPreferencesDelegate : public Ptv::Core::ApplicationSettingsDefaultDelegate
{
public:
    QSharedPointer<Ptv::Core::ISettings> createSettings(const QString& name) override
    {
        // The same object is handed out for every name, so a value written through one call is
        // seen by the next. The name has no effect on the result; only the recorded list shows
        // what was asked for.
        asked.append(name);
        return preferences;
    }
    QSharedPointer<Ptv::Core::VariantSettings> preferences = QSharedPointer<Ptv::Core::VariantSettings>::create();
    QStringList asked;
};

class GraphSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The current delegate must be read before it is replaced, or TearDown would have nothing
        // to restore.
        saved = ApplicationSettings::instance().delegate();
        ApplicationSettings::instance().setDelegate(delegate);
    }
    void TearDown() override { ApplicationSettings::instance().setDelegate(saved); }

    QSharedPointer<ApplicationSettings::IDelegate> saved;
    QSharedPointer<GraphPreferencesDelegate> delegate = QSharedPointer<GraphPreferencesDelegate>::create();
};

} // namespace

TEST_F(GraphSettingsTest, BothPreferencesAreOffByDefault)
{
    EXPECT_FALSE(GraphSettings::enableInContextEdition());
    EXPECT_FALSE(GraphSettings::insertConversionNode());
    // One entry per getter call: each read asks the delegate anew, and installing the delegate
    // asks for nothing.
    EXPECT_EQ(delegate->asked, QStringList(2, QStringLiteral("user_preferences")));
}

TEST_F(GraphSettingsTest, WrittenValuesAreReadBackUnderTheirKeys)
{
    GraphSettings::setInsertConversionNode(true);
    EXPECT_TRUE(GraphSettings::insertConversionNode());
    EXPECT_FALSE(GraphSettings::enableInContextEdition());
    EXPECT_EQ(delegate->preferences->value(QStringLiteral("preferences/graph/insertConversionNode")), QVariant(true));

    GraphSettings::setEnableInContextEdition(true);
    // The two preferences now hold opposite values, so a getter reading the other's key would
    // fail.
    GraphSettings::setInsertConversionNode(false);
    EXPECT_TRUE(GraphSettings::enableInContextEdition());
    EXPECT_FALSE(GraphSettings::insertConversionNode());
    EXPECT_EQ(delegate->preferences->value(QStringLiteral("preferences/graph/enableInContextEdition")),
              QVariant(true));

    // A text value in a settings file reads as a boolean.
    delegate->preferences->setValue(QStringLiteral("preferences/graph/insertConversionNode"), QStringLiteral("true"));
    EXPECT_TRUE(GraphSettings::insertConversionNode());
}

TEST_F(GraphSettingsTest, WithoutSettingsEverythingIsOff)
{
    // With a null delegate the write must be dropped without a crash, and the read falls back to
    // false. TearDown still restores the saved delegate.
    ApplicationSettings::instance().setDelegate({});
    GraphSettings::setInsertConversionNode(true);
    EXPECT_FALSE(GraphSettings::insertConversionNode());
}
