// Shared main of every test executable: a QCoreApplication for the tests
// that run an event loop, and Qt's standard-paths test mode so that no test
// reads or writes the real home folder.
#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// FreeImage leaks a few bytes of its own on some damaged files that the image
// tests read; leaks of blocks FreeImage allocated itself are not reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfreeimage.so\n";
}

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("PentavoTests"));
    QCoreApplication::setApplicationName(QStringLiteral("kestrune-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
