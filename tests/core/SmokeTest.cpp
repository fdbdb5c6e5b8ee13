/*
 * Proves that QStandardPaths test mode keeps this run off real user folders.
 */
#include <gtest/gtest.h>

#include <QStandardPaths>

TEST(TestEnvironment, StandardPathsAreInTestMode)
{
    EXPECT_TRUE(QStandardPaths::isTestModeEnabled());
}
