#include "SaverTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace SaverTest {

std::string readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll().toStdString();
}

void writeFile(const QString& path, const std::string& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content.data(), static_cast<qint64>(content.size())), static_cast<qint64>(content.size()));
}

} // namespace SaverTest

namespace Ptv::IRay {

void PrintTo(const MDLModuleSaver::PostProcess::Result& result, std::ostream* out)
{
    *out << ::testing::PrintToString(result.lines);
    if (result.failure)
        *out << " failed: " << *result.failure;
}

} // namespace Ptv::IRay
