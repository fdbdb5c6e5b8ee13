// The package exporter driven in process on packages loaded like the
// commands load them.
#include "app/PackageLoading.h"
#include "app/Services.h"
#include "core/ApplicationSettings.h"
#include "core/ApplicationSettingsDefaultDelegate.h"
#include "core/UrlAliases.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/PackageExporter.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include "AppTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Ptv::MVXDataControl::PackageExporter;

namespace {

// Loads a small package tree from a temporary folder, exports it and checks the returned code, the
// filled result and the files left on disk. Before each test the fixture writes a package "a" that
// depends on a library package and a texture, so the inputs exist when the test loads them.
// Loading fills the package list held by the services; the exporter is given that same list and a
// package found in it by its absolute path.
class PackageExporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // As in the program, whose one hub releases the settings only at
        // exit: an archive is built in the temporary directory, which an
        // earlier test's hub released with the settings.
        Ptv::Core::ApplicationSettings::instance().setDelegate(
            QSharedPointer<Ptv::Core::ApplicationSettingsDefaultDelegate>::create());
        ASSERT_TRUE(AppTest::writeText(path("in/lib.mvx"), AppTest::packageXml("lib")));
        ASSERT_TRUE(AppTest::writeText(path("in/a.mvx"), AppTest::packageXml("a", {{"lib.mvx", 5}},
                                                                               {{"t", "t.png", ""}})));
        ASSERT_TRUE(AppTest::writeText(path("in/t.png"), "t"));
    }

    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }

    // Members are destroyed in reverse order, so the services go before the folder their packages
    // were loaded from is deleted.
    QTemporaryDir dir;
    Services services;
    Ptv::Core::UrlAliases aliases;
};

// Reads the dependency file names as the loaded package holds them, in order, so that a list taken
// before an export can be compared with one taken after it.
QStringList references(const Ptv::MVXData::Content::Package& package)
{
    QStringList texts;
    for (const auto* dependency : package.dependencies.items())
        texts.append(QString::fromStdString(dependency->filename.value()));
    return texts;
}

} // namespace

TEST_F(PackageExporterTest, ExportsPackagesFromTheirFilesAndLeavesTheLoadedOnesAsTheyWere)
{
    auto& packages = *services.packagesList();
    ASSERT_EQ(ProgramCommand::loadPackagesWithDependencies(packages, {path("in/a.mvx")}, aliases, true), 0);
    const auto package = packages.findPackageByFilePath(path("in/a.mvx"));
    ASSERT_TRUE(package);
    const QStringList before = references(*package);

    PackageExporter exporter(aliases, services.packagesList(), nullptr, nullptr);
    PackageExporter::Result result;
    EXPECT_EQ(exporter.exportPackages(package, {path("out"), false}, {}, &result), PackageExporter::Exported);
    EXPECT_TRUE(result.exported);
    EXPECT_EQ(result.directory, path("out/a"));
    EXPECT_TRUE(result.archive.isEmpty());
    // The subfolder is named after the package file, and both dependencies move below
    // "dependencies", although they lay beside a.mvx in the source.
    EXPECT_EQ(AppTest::filesBelow(path("out/a")),
              (QStringList{".kestrune-export", "a.mvx", "dependencies/lib.mvx", "dependencies/t.png"}));
    EXPECT_EQ(references(*package), before);
    // The file says "lib.mvx", but loading made it absolute. An export that wrote its new
    // "dependencies/..." reference into the loaded package would break the comparison above.
    EXPECT_EQ(before, QStringList{path("in/lib.mvx")});
}

TEST_F(PackageExporterTest, ResultCodes)
{
    auto& packages = *services.packagesList();
    ASSERT_EQ(ProgramCommand::loadPackagesWithDependencies(packages, {path("in/a.mvx")}, aliases, true), 0);
    const auto package = packages.findPackageByFilePath(path("in/a.mvx"));

    PackageExporter withoutList(aliases, {}, nullptr, nullptr);
    // The missing list is noticed before the output folder is made, and a null result pointer is
    // accepted.
    EXPECT_EQ(withoutList.exportPackages(package, {path("out"), false}, {}, nullptr), PackageExporter::NoPackagesList);
    EXPECT_FALSE(QFileInfo::exists(path("out")));

    // A package the list does not know has no file to export.
    PackageExporter exporter(aliases, services.packagesList(), nullptr, nullptr);
    Ptv::MVXData::Content::Package detached;
    EXPECT_EQ(exporter.exportPackages(&detached, {path("out"), true}, {}, nullptr), PackageExporter::ExportFailed);
    EXPECT_FALSE(QFileInfo::exists(path("out")));

    // A missing file is reported, the rest exported.
    ASSERT_TRUE(QFile::remove(path("in/t.png")));
    PackageExporter::Result result;
    EXPECT_EQ(exporter.exportPackages(package, {path("out"), false}, {}, &result), PackageExporter::ExportIncomplete);
    EXPECT_TRUE(result.exported);
    EXPECT_EQ(result.missingFiles, QStringList{path("in/t.png")});

    // Unless incomplete exports are not kept: then the earlier export, the
    // one just made, comes back as it was.
    const QStringList earlier = AppTest::filesBelow(path("out"));
    ASSERT_FALSE(earlier.isEmpty());
    // The third option is the one that refuses incomplete exports; left out, as in the call above,
    // they are kept.
    EXPECT_EQ(exporter.exportPackages(package, {path("out"), false, false}, {}, &result),
              PackageExporter::ExportIncomplete);
    EXPECT_FALSE(result.exported);
    // The result object is reused from the previous call: one entry, not two, shows that the list
    // starts afresh on each export.
    EXPECT_EQ(result.missingFiles, QStringList{path("in/t.png")});
    EXPECT_EQ(AppTest::filesBelow(path("out")), earlier);
    EXPECT_EQ(exporter.exportPackages(package, {path("fresh"), true, false}, {}, &result),
              PackageExporter::ExportIncomplete);
    // With no earlier export to bring back, not even the output folder may remain.
    EXPECT_FALSE(QFileInfo::exists(path("fresh")));
}
