// The registry creates the format and package updaters once each, in the
// order of their versions, and the reader selects and stamps from them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include <functional>

#include "core/ComponentsTable.h"
#include "mvxdatacontrol/io/IDataFormatUpdater.h"
#include "mvxdatacontrol/io/IPackageUpdater.h"
#include "core/Msg.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/PackageReaderImpl.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater11000.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater14547FixAliasedUrl.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater15284ChangeUrls.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater17091ChangeResourcesType.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater17134fixpkgurls.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater19817vf6.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20104.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20174.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20175.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20176.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20177.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20178.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20179.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201710.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201801.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201802.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201803.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201804.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201805MDL14FresnelLayer.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201806MDL14AnnoUsage.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201901.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201902.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201903.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201904.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202001.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202002.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202003MDLSDK20200000.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202004.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202005MDLSDK20200000.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202101.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202102MDLPtvMaterials.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202103.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202104.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202105.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202201.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202202IraySdk.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202203StructureOutputNode.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202204MDLOutput.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202301.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202302RemoveStructureGraphs.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202401MoveBackComment.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202501.h"
#include "mvxdatacontrol/updaters/PackageUpdater11231.h"
#include "mvxdatacontrol/updaters/PackageUpdaterCleanDeps.h"
#include "mvxdatacontrol/updaters/PackageUpdaterNewUids.h"
#include "mvxdatacontrol/updaters/PackageUpdaterDiffuseToBaseColor.h"
#include "mvxdatacontrol/updaters/PackageUpdaterEngineV4.h"
#include "mvxdatacontrol/updaters/PackageUpdaterCleanDeps2.h"
#include "mvxdatacontrol/updaters/PackageUpdater20171.h"
#include "mvxdatacontrol/updaters/PackageUpdater20172.h"
#include "mvxdatacontrol/updaters/PackageUpdater20173.h"

using namespace Ptv::MVXDataControl;
using Ptv::Core::Extensions::DataVersion;
using Ptv::Core::Extensions::IDataFormatUpdater;
using Ptv::Core::Extensions::IUpdater;

namespace {

// One expected place in the registry: the last part of a version and the class that must stand
// there. The rows in the first test are the full expected list, so a new updater needs a row where
// its version puts it, and it also changes the sizes checked below. Both kinds of updater share
// the list and only the version orders them, as in 14365 (package), 14547 (format), 15151
// (package).
struct RegistrationRow
{
    // Fourth part of the version, after the fixed 1.1.0. It is ordered as a number, so 20179 comes
    // before 201710, although text order would put 201710 first.
    quint32 build;
    // Hides the class behind one function type, so that rows naming different classes fit in one
    // array.
    std::function<bool(const IUpdater*)> isClass;
};

template <typename T>
std::function<bool(const IUpdater*)> ofClass()
{
    // typeid of the dereferenced pointer gives the dynamic type, so the match is exact: an object
    // of a class derived from T fails here, where a dynamic_cast would accept it. T must be a
    // complete type, which is why every class has its header included above. A null updater makes
    // typeid throw std::bad_typeid.
    return [](const IUpdater* updater) { return typeid(*updater) == typeid(T); };
}

} // namespace

TEST(FormatUpdaterRegistration, OneOfEachInTheOrderOfTheirVersions)
{
    const PackageReader reader;
    // 51 rows in ascending order: 42 format updaters and 9 package updaters.
    const RegistrationRow rows[] = {
        {11000, ofClass<MVXFormatUpdater11000>()},
        {11231, ofClass<PackageUpdater11231>()},
        {11517, ofClass<PackageUpdaterCleanDeps>()},
        {11829, ofClass<PackageUpdaterNewUids>()},
        {14365, ofClass<PackageUpdaterDiffuseToBaseColor>()},
        {14547, ofClass<MVXFormatUpdater14547FixAliasedUrl>()},
        {15151, ofClass<PackageUpdaterEngineV4>()},
        {15284, ofClass<MVXFormatUpdater15284ChangeUrls>()},
        {15933, ofClass<PackageUpdaterCleanDeps2>()},
        {17091, ofClass<MVXFormatUpdater17091ChangeResourcesType>()},
        {17134, ofClass<MVXFormatUpdater17134fixpkgurls>()},
        {19817, ofClass<MVXFormatUpdater19817vf6>()},
        {20104, ofClass<MVXFormatUpdater20104>()},
        {20171, ofClass<PackageUpdater20171>()},
        {20172, ofClass<PackageUpdater20172>()},
        {20173, ofClass<PackageUpdater20173>()},
        {20174, ofClass<MVXFormatUpdater20174>()},
        {20175, ofClass<MVXFormatUpdater20175>()},
        {20176, ofClass<MVXFormatUpdater20176>()},
        {20177, ofClass<MVXFormatUpdater20177>()},
        {20178, ofClass<MVXFormatUpdater20178>()},
        {20179, ofClass<MVXFormatUpdater20179>()},
        {201710, ofClass<MVXFormatUpdater201710>()},
        {201801, ofClass<MVXFormatUpdater201801>()},
        {201802, ofClass<MVXFormatUpdater201802>()},
        {201803, ofClass<MVXFormatUpdater201803>()},
        {201804, ofClass<MVXFormatUpdater201804>()},
        {201805, ofClass<MVXFormatUpdater201805MDL14FresnelLayer>()},
        {201806, ofClass<MVXFormatUpdater201806MDL14AnnoUsage>()},
        {201901, ofClass<MVXFormatUpdater201901>()},
        {201902, ofClass<MVXFormatUpdater201902>()},
        {201903, ofClass<MVXFormatUpdater201903>()},
        {201904, ofClass<MVXFormatUpdater201904>()},
        {202001, ofClass<MVXFormatUpdater202001>()},
        {202002, ofClass<MVXFormatUpdater202002>()},
        {202003, ofClass<MVXFormatUpdater202003MDLSDK20200000>()},
        {202004, ofClass<MVXFormatUpdater202004>()},
        {202005, ofClass<MVXFormatUpdater202005MDLSDK20200000>()},
        {202101, ofClass<MVXFormatUpdater202101>()},
        {202102, ofClass<MVXFormatUpdater202102MDLPtvMaterials>()},
        {202103, ofClass<MVXFormatUpdater202103>()},
        {202104, ofClass<MVXFormatUpdater202104>()},
        {202105, ofClass<MVXFormatUpdater202105>()},
        {202201, ofClass<MVXFormatUpdater202201>()},
        {202202, ofClass<MVXFormatUpdater202202IraySdk>()},
        {202203, ofClass<MVXFormatUpdater202203StructureOutputNode>()},
        {202204, ofClass<MVXFormatUpdater202204MDLOutput>()},
        {202301, ofClass<MVXFormatUpdater202301>()},
        {202302, ofClass<MVXFormatUpdater202302RemoveStructureGraphs>()},
        {202401, ofClass<MVXFormatUpdater202401MoveBackComment>()},
        {202501, ofClass<MVXFormatUpdater202501>()},
    };
    const auto updaters = Ptv::Core::ComponentsTable::getComponents<IUpdater>();
    // Must stop the test on a mismatch, because the loop below indexes rows by the number of
    // registered updaters and would read past the array if there were more.
    ASSERT_EQ(updaters.size(), qsizetype(std::size(rows)));
    // The two narrower queries add up to the full list, 42 + 9 = 51, so each updater is found
    // under one of the two interfaces and none is counted twice.
    EXPECT_EQ(Ptv::Core::ComponentsTable::getComponents<IDataFormatUpdater>().size(), 42);
    EXPECT_EQ(Ptv::Core::ComponentsTable::getComponents<IPackageUpdater>().size(), 9);
    for (qsizetype i = 0; i < updaters.size(); ++i) {
        const RegistrationRow& row = rows[i];
        EXPECT_EQ(updaters.at(i)->version(), DataVersion(1, 1, 0, row.build));
        // Prints the build of the failing row, since the loop index alone does not show which
        // updater is out of place.
        EXPECT_TRUE(row.isClass(updaters.at(i).get())) << row.build;
        // The first updater, 11000, is the one with a lower bound, 1.1.0.7049. The others must
        // return a default DataVersion.
        EXPECT_EQ(updaters.at(i)->minimalVersion(), i == 0 ? DataVersion(1, 1, 0, 7049) : DataVersion());
    }

    // Files are written with the newest version.
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/work/a.mvx"));
    // The url serves to choose the kind of file by its name; nothing is created at that path.
    EXPECT_EQ(reader.getCurrentFormatVersion(url), DataVersion(1, 1, 0, 202501));
    EXPECT_EQ(reader.getLatestUpdater(url)->version(), DataVersion(1, 1, 0, 202501));
    // A second reader finds the same updaters.
    const PackageReader second;
    // The lists hold smart pointers, so this equality compares the objects' addresses. A second
    // set of updaters with the same versions would fail, as would entries added twice.
    EXPECT_EQ(Ptv::Core::ComponentsTable::getComponents<IUpdater>(), updaters);
}

TEST(FormatUpdaterRegistration, AFileGetsTheUpdatersNewerThanItsUpdaterVersion)
{
    const PackageReader reader;
    PackageReader::Impl impl;
    const auto importer = impl.findImporter(QUrl::fromLocalFile(QStringLiteral("/work/a.mvx")));
    ASSERT_NE(importer, nullptr);
    // The lower bound is exclusive. 20104 is itself a format updater and must not be in the
    // result.
    const auto format = impl.getFormatUpdaters(importer, DataVersion(1, 1, 0, 20104));
    // Seven format updaters, 11000 up to 20104, are left out: 42 - 7 = 35. A new format updater
    // above 20104 raises this number together with the 42 in the first test.
    ASSERT_EQ(format.size(), 35);
    // 20171 to 20173 come next by version but are package updaters, so the first format updater
    // after 20104 is 20174.
    EXPECT_EQ(format.first()->version(), DataVersion(1, 1, 0, 20174));
    EXPECT_EQ(format.last()->version(), DataVersion(1, 1, 0, 202501));
    QList<DataVersion> package;
    for (const auto& updater : impl.getPackageUpdaters(DataVersion(1, 1, 0, 20104)))
        package.append(updater->version());
    EXPECT_EQ(package, (QList<DataVersion> {DataVersion(1, 1, 0, 20171), DataVersion(1, 1, 0, 20172),
                                            DataVersion(1, 1, 0, 20173)}));
    // 202501 is the newest version in the registry, so a file already stamped with it gets no
    // updater of either kind.
    EXPECT_TRUE(impl.getFormatUpdaters(importer, DataVersion(1, 1, 0, 202501)).isEmpty());
    EXPECT_TRUE(impl.getPackageUpdaters(DataVersion(1, 1, 0, 202501)).isEmpty());
    // Equal versions do not run.
    QList<DataVersion> after14365;
    // 14365 is the version of a package updater, which makes it the boundary case: the next
    // package updater is 15151. The format updater 14547 lies between them and must not show up in
    // this list.
    for (const auto& updater : impl.getPackageUpdaters(DataVersion(1, 1, 0, 14365)))
        after14365.append(updater->version());
    EXPECT_EQ(after14365.first(), DataVersion(1, 1, 0, 15151));
}

// Reads a real file through the whole chain and checks which package updaters leave a section in
// the report. With updater version 11600, 11231 and 11517 are too old to run and the seven from
// 11829 on are due. Of those, 14365 and 15933 leave no section, so five remain.
TEST(FormatUpdaterRegistration, PackageUpdatersLeaveOneSectionEachUnlessTheyHaveNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A package of updater version 1.1.0.11600 in the current format.
    const QByteArray text
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package><identifier v=\"p\"/><formatVersion v=\"1.1.0.202501\"/>"
          "<updaterVersion v=\"1.1.0.11600\"/><fileUID v=\"{0}\"/><versionUID v=\"0\"/><dependencies/><content/>"
          "</package>";
    const QString path = QDir(dir.path()).absoluteFilePath(QStringLiteral("old.mvx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing flushes the text to disk before the reader opens the same path.
    file.close();
    const PackageReader reader;
    auto report = QSharedPointer<Ptv::Core::Msg>::create();
    // The reader returns a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<Ptv::MVXData::Content::Package> package(reader.read(QUrl::fromLocalFile(path), report));
    // On failure the report is printed, as it holds the reason why the read gave no package.
    ASSERT_NE(package, nullptr) << report->toString(2).toStdString();
    // The sections of package updaters (the format updaters leave theirs
    // before them).
    const QStringList packageVersions = {"11231", "11517", "11829", "14365", "15151", "15933", "20171", "20172", "20173"};
    QStringList sections;
    for (const auto& child : report->children()) {
        // Takes the build out of the section title: "1.1.0.15151 : Engine V4" gives "1.1.0.15151"
        // up to the first space, then "15151" after the third dot. A text with fewer than three
        // dots in its first word gives an empty string, which is not in the list, so it is
        // skipped.
        if (packageVersions.contains(child->text().section(QLatin1Char(' '), 0, 0).section(QLatin1Char('.'), 3)))
            sections.append(child->text());
    }
    // The order counts too: sections must follow the versions of their updaters.
    EXPECT_EQ(sections, (QStringList {"1.1.0.11829 : New uids for repeated item uids", "1.1.0.15151 : Engine V4",
                                      "1.1.0.20171 : Fix angle-brackets double-escaping in MVX files",
                                      "1.1.0.20172 : Remove unneeded data in curve nodes",
                                      "1.1.0.20173 : Update the bakers informations"}));
    // The file came in with updater version 1.1.0.11600. After the read it carries the version of
    // the newest updater in the registry, not that of the last package updater, 20173.
    EXPECT_EQ(package->updaterVersion.value(), "1.1.0.202501");
    EXPECT_EQ(package->formatVersion.value(), "1.1.0.202501");
}
