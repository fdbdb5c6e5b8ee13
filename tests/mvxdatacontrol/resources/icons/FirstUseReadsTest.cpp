// The process-wide icon cache read on several threads at once as the first
// use of a file or a name: each read finds the one form the file or the name
// gives, made once.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "mvxdatacontrol/resources/IconCache.h"
#include "support/FirstUseReads.h"
#include "support/TestSupport.h"

using Ptv::Core::IconCache;
using TestSupport::FirstUseRead;
using TestSupport::onFresh;

namespace {

/// A raster file of its own, never read before: two rows (Off, On) of one
/// cell of 8 by 8.
struct FreshFile
{
    FreshFile()
    {
        static std::atomic<int> made{0};
        name = QString("fresh%1").arg(made++);
        path = QDir(folder.path()).filePath(name + ".png");
        QImage sheet(8, 16, QImage::Format_ARGB32);
        sheet.fill(Qt::red);
        sheet.save(path);
    }
    QTemporaryDir folder;
    QString name;
    QString path;
};

std::string sizeOf(const QSize& size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

std::vector<FirstUseRead> rows()
{
    return {
        onFresh("IconCache::getIcon", std::make_shared<FreshFile>,
                [](const FreshFile& file) {
                    const QIcon icon = IconCache::instance().getIcon(file.path, IconCache::OffBit | IconCache::OnBit,
                                                                     IconCache::NormalBit);
                    return std::to_string(icon.availableSizes().size()) + " "
                           + sizeOf(icon.pixmap(QSize(8, 8)).size());
                }),
        onFresh("IconCache::getPixmap", std::make_shared<FreshFile>,
                [](const FreshFile& file) {
                    const QPixmap pixmap = IconCache::instance().getPixmap(file.path, QSize(4, 6));
                    return sizeOf(pixmap.size()) + " " + pixmap.toImage().pixelColor(1, 1).name().toStdString();
                }),
        // A name registered once before the threads read it.
        onFresh("IconCache::getExternalPixmap",
                [] {
                    auto file = std::make_shared<FreshFile>();
                    QImage image(3, 5, QImage::Format_ARGB32);
                    image.fill(Qt::blue);
                    IconCache::instance().insertExternalPixmap(file->name, QPixmap::fromImage(image));
                    return file;
                },
                [](const FreshFile& file) {
                    return sizeOf(IconCache::instance().getExternalPixmap(file.name).size());
                }),
    };
}

class IconCacheFirstUseReads : public ::testing::TestWithParam<FirstUseRead>
{
};

} // namespace

TEST_P(IconCacheFirstUseReads, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    TestSupport::expectFirstReadsAgree(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Reads, IconCacheFirstUseReads, ::testing::ValuesIn(TestSupport::firstUseTable(rows())),
                         [](const ::testing::TestParamInfo<FirstUseRead>& info) {
                             return TestSupport::firstUseCaseName(info.param.operation);
                         });
