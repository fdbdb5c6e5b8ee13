// The archive registry read on four threads at once as the first thing done
// with a fresh one: one recursive lock guards it and archives are called
// without it, so every thread must find what one thread finds alone.
// scripts/check-first-use-reads.sh holds the table to the headers.
#include "archive/ArchiveManager.h"
#include "support/FirstUseReads.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QIODevice>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

using Ptv::Archive::ArchiveManager;
using TestSupport::FirstUseRead;
using TestSupport::onFresh;

namespace {

/// A registry of its own with a folder of two files registered.
struct Registry
{
    Registry()
    {
        TestSupport::writeFile(QDir(folder.path()).filePath("a.txt"), "a");
        TestSupport::writeFile(QDir(folder.path()).filePath("b.txt"), "bb");
        url = QUrl::fromLocalFile(folder.path()).toString();
        manager.addUrl(url, "*", {}, 0);
    }
    QTemporaryDir folder;
    QString url;
    ArchiveManager manager;
};

std::string flag(bool value)
{
    return value ? "1" : "0";
}

std::vector<FirstUseRead> rows()
{
    return {
        onFresh("ArchiveManager::getUrls", std::make_shared<Registry>,
                [](const Registry& r) { return std::to_string(r.manager.getUrls().size()); }),
        onFresh("ArchiveManager::getFileList", std::make_shared<Registry>,
                [](Registry& r) {
                    QStringList names;
                    for (const QString& entry : r.manager.getFileList(r.url, ArchiveManager::ServeLocalFiles))
                        names.append(QUrl(entry).fileName());
                    names.sort();
                    return names.join(",").toStdString();
                }),
        onFresh("ArchiveManager::exists", std::make_shared<Registry>,
                [](Registry& r) { return flag(r.manager.exists(r.url + "/a.txt", ArchiveManager::ServeLocalFiles)); }),
        onFresh("ArchiveManager::getArchive", std::make_shared<Registry>,
                [](Registry& r) { return flag(r.manager.getArchive(r.url + "/b.txt", ArchiveManager::ServeLocalFiles) != nullptr); }),
        onFresh("ArchiveManager::getDevice", std::make_shared<Registry>,
                [](Registry& r) {
                    const auto device = r.manager.getDevice(r.url + "/b.txt", ArchiveManager::ServeLocalFiles);
                    return device ? device->readAll().toStdString() : std::string("-");
                }),
    };
}

class ArchiveFirstUseReads : public ::testing::TestWithParam<FirstUseRead>
{
};

} // namespace

TEST_P(ArchiveFirstUseReads, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    TestSupport::expectFirstReadsAgree(GetParam());
}

INSTANTIATE_TEST_SUITE_P(ArchiveLayer, ArchiveFirstUseReads, ::testing::ValuesIn(TestSupport::firstUseTable(rows())),
                         [](const ::testing::TestParamInfo<FirstUseRead>& info) {
                             return TestSupport::firstUseCaseName(info.param.operation);
                         });
