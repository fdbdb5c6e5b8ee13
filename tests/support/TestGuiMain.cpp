// Main of the test executables that paint: a QGuiApplication (the tests run
// it on the offscreen platform) and Qt's standard-paths test mode, as in the
// shared main.
#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("PentavoTests"));
    QGuiApplication::setApplicationName(QStringLiteral("kestrune-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
