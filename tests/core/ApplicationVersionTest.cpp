/*
 * Checks how ApplicationVersion reads a compiler-style build date and writes the version as plain,
 * one-line, HTML and log text. Some cases change one object step by step, so an expected text can
 * depend on the init() and date settings above it.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "CoreTestSupport.h"
#include "core/ApplicationVersion.h"

using Ptv::Core::ApplicationVersion;

TEST(ApplicationVersion, BuildDateParsesInTheCLocale)
{
    // Holds the default locale of the moment. The checks below are EXPECTs, which carry on after a
    // failure, so the call that restores it is reached even then.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // A one-digit day is padded with a second space, as the compiler's __DATE__ does.
    EXPECT_EQ(ApplicationVersion::parseBuildDate("Oct  3 2025"), QDate(2025, 10, 3));
    EXPECT_EQ(ApplicationVersion::parseBuildDate("Oct 23 2025"), QDate(2025, 10, 23));
    EXPECT_EQ(ApplicationVersion::parseBuildDate(" Jan  1 2024 "), QDate(2024, 1, 1));
    EXPECT_FALSE(ApplicationVersion::parseBuildDate("oct. 3 2025").isValid());
    EXPECT_FALSE(ApplicationVersion::parseBuildDate("").isValid());
    QLocale::setDefault(previous);
    EXPECT_TRUE(ApplicationVersion().buildDate.isValid());
}

TEST(ApplicationVersion, TextsAndIsSet)
{
    ApplicationVersion version;
    EXPECT_FALSE(version.isSet());
    EXPECT_EQ(version.toString(), "0.0.0");
    version.init(15, 0, 3, 2112, "ce35c36e");
    EXPECT_TRUE(version.isSet());
    EXPECT_EQ(version.toString(), "15.0.3");
    version.buildDate = QDate(2025, 10, 23);
    EXPECT_EQ(version.versionLine(), "Version 15.0.3 build 2112 commit 0xce35c36e (2025-10-23)");

    // init() leaves buildDate alone, so the date set before still appears, while build number 0
    // drops the build part.
    version.init(15, 0, 3, 0, "");
    EXPECT_EQ(version.versionLine(), "Version 15.0.3 (2025-10-23)");
    version.buildDate = QDate();
    EXPECT_EQ(version.versionLine(), "Version 15.0.3");

    version.label = "rc1";
    EXPECT_EQ(version.toString(), "15.0.3-rc1");

    // A label is enough for isSet(), although the three numbers are still 0.
    ApplicationVersion labelled;
    labelled.label = "beta";
    EXPECT_TRUE(labelled.isSet());
}

TEST(ApplicationVersion, HtmlForm)
{
    EXPECT_EQ(ApplicationVersion::toHtmlString(15, 0, 3, "", 2112, "ce35c36e", "Oct 23 2025"),
              "<strong>15.0.3</strong> build 2112 commit 0xce35c36e (10/23/2025)");
    EXPECT_EQ(ApplicationVersion::toHtmlString(15, 0, 3, "rc1", 0, "", ""),
              "<strong>15.0.3</strong><strong>-rc1</strong>");
    EXPECT_EQ(ApplicationVersion::toHtmlString(1, 2, 3, "", 0, "", "garbage"), "<strong>1.2.3</strong> ()");
}

TEST(ApplicationVersion, NamesAndLogLine)
{
    EXPECT_EQ(ApplicationVersion::applicationName(), "kestrune-tests");
    EXPECT_EQ(ApplicationVersion::organizationName(), "PentavoTests");
    CoreTest::LogCapture capture;
    ApplicationVersion version;
    version.init(2, 1, 0, 7, "");
    // A new version already carries a valid build date; clearing it keeps the logged text the same
    // on whatever day the test is compiled.
    version.buildDate = QDate();
    version.logVersion();
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_EQ(capture.lines().first().level, 0);
    EXPECT_EQ(capture.lines().first().category, "ApplicationVersion");
    EXPECT_EQ(capture.lines().first().text, "Version 2.1.0 build 7");
    EXPECT_EQ(&ApplicationVersion::instance(), &ApplicationVersion::instance());
}
