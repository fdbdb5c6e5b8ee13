#include "MDLFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace RendererTest {

MDLSearchFolder::MDLSearchFolder() : m_path(m_directory.path().toStdString())
{
}

void MDLSearchFolder::write(const std::string& relativePath, const std::string& text) const
{
    const QString file = QDir(m_directory.path()).filePath(QString::fromStdString(relativePath));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(text.data(), static_cast<qint64>(text.size())), static_cast<qint64>(text.size()));
    out.close();
}

} // namespace RendererTest
