/*
 * Tests the single steps behind reading a package: picking an importer for a URL, collecting the
 * updaters newer than a file, and applying them to a device or a report. The fixture tests go
 * through the registry, where each registers what it needs and compares whole lists, so order
 * matters as well as membership. The last tests need no registered updaters: they pass hand-built
 * lists of stack objects straight to the static functions of `PackageReader::Impl`.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QUrl>

#include "IoTestSupport.h"
#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/PackageReaderImpl.h"

using namespace Ptv::MVXDataControl;
using namespace IoTest;
using Ptv::Core::Msg;

namespace {

/// An importer of files with a given suffix at a given version.
class TestImporter : public QObject, public IVessiumDataImporter
{
public:
    TestImporter(QString suffix, DataVersion version)
        : m_suffix(std::move(suffix))
        , m_version(version)
    {
    }
    bool supportsVersion(const DataVersion*) const override { return true; }
    bool acceptsUrl(const QUrl& url) const override { return url.toString().endsWith(m_suffix); }
    // These importers exist to be chosen, not used: they give no device and build no package.
    QIODevice* createDevice(const QUrl&) const override { return nullptr; }
    DataVersion version() const override { return m_version; }
    Ptv::MVXData::Content::Package* importPackage(QIODevice*, const QSharedPointer<Msg>&,
                                                  Ptv::Core::ProgressCB*) const override
    {
        return nullptr;
    }

private:
    QString m_suffix;
    DataVersion m_version;
};

// Keeps the order of the list, since the tests compare sorting too. The `auto` parameter lets it
// serve format, package and mixed updater lists.
QStringList titles(const auto& list)
{
    QStringList result;
    for (const auto& updater : list)
        result.append(updater->title());
    return result;
}

// Members are built from top to bottom and destroyed in reverse. The reader must come first
// because the others work on the registry it brings into being.
class UpdaterCollectionTest : public testing::Test
{
protected:
    PackageReader reader; // makes sure the registry exists
    PackageReader::Impl impl;
    UpdatersSetAside updatersSetAside; // only the updaters registered here
    Registration registration;
};

} // namespace

TEST_F(UpdaterCollectionTest, ImporterChoiceByNameAndVersion)
{
    const QUrl plain = QUrl::fromLocalFile(QStringLiteral("/tmp/wood.mvx"));
    auto chosen = impl.findImporter(plain);
    ASSERT_NE(chosen, nullptr);
    EXPECT_NE(dynamic_cast<MVXImporter*>(chosen.get()), nullptr);
    // The upper-case suffix finds an importer as well, unlike the exact match of `TestImporter`.
    EXPECT_NE(impl.findImporter(QUrl::fromLocalFile(QStringLiteral("/tmp/B.MVX"))), nullptr);
    EXPECT_EQ(impl.findImporter(QUrl::fromLocalFile(QStringLiteral("/tmp/pkg.txt"))), nullptr);

    auto tooNew = registration.add(new TestImporter(".test", DataVersion(3, 0, 0, 1)));
    EXPECT_EQ(impl.findImporter(QUrl(QStringLiteral("file:///a.test"))), nullptr);
    auto older = registration.add(new TestImporter(".test", DataVersion(2, 0, 0, 0)));
    auto newer = registration.add(new TestImporter(".test", DataVersion(3, 0, 0, 0)));
    auto equal = registration.add(new TestImporter(".test", DataVersion(3, 0, 0, 0)));
    EXPECT_EQ(impl.findImporter(QUrl(QStringLiteral("file:///a.test"))).get(), newer.get());
}

TEST_F(UpdaterCollectionTest, SelectionsAreNewerThanTheFileAndSorted)
{
    // Registered out of version order, so that a sorted result cannot be mistaken for the order of
    // registration.
    registration.add(new TestFormatUpdater(300, 1));
    registration.add(new TestPackageUpdater(250));
    registration.add(new TestFormatUpdater(100, 1));
    registration.add(new TestFormatUpdater(200));
    registration.add(new TestPackageUpdater(150, 1));
    const auto importer = impl.findImporter(QUrl::fromLocalFile(QStringLiteral("/tmp/a.mvx")));

    // The lower bound is exclusive: a file at 100 does not get "format 100" again, just 200 and
    // 300.
    EXPECT_EQ(titles(impl.getFormatUpdaters(importer, updaterVersion(100))), (QStringList{"format 200", "format 300"}));
    EXPECT_EQ(titles(impl.getPackageUpdaters(updaterVersion(100))), (QStringList{"package 150", "package 250"}));
    // A default version selects nothing in these two calls, while `getUpdaters` below takes it as
    // older than all and returns the five updaters.
    EXPECT_TRUE(impl.getFormatUpdaters(importer, DataVersion()).isEmpty());
    EXPECT_TRUE(impl.getPackageUpdaters(DataVersion()).isEmpty());
    EXPECT_TRUE(impl.getFormatUpdaters(importer, updaterVersion(300)).isEmpty());
    // Both kinds are merged by version, so format and package updaters alternate here.
    EXPECT_EQ(titles(impl.getUpdaters(importer, DataVersion())),
              (QStringList{"format 100", "package 150", "format 200", "package 250", "format 300"}));
    // Without an importer the list is empty, even though package updaters do not depend on one.
    EXPECT_TRUE(impl.getUpdaters(nullptr, DataVersion()).isEmpty());

    // Another importer gets no format updaters but the same package updaters.
    auto other = registration.add(new TestImporter(".other", DataVersion(3, 0, 0, 0)));
    const PackageReader::Impl::ImporterPtr otherImporter = other;
    EXPECT_TRUE(impl.getFormatUpdaters(otherImporter, updaterVersion(100)).isEmpty());

    EXPECT_EQ(impl.getLatestUpdater(importer)->title(), QStringLiteral("format 300"));
    // "format 300" has a non-zero format version, so the newest updater also sets the current
    // format version.
    EXPECT_EQ(impl.getCurrentFormatVersion(importer), updaterVersion(300));
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/tmp/a.mvx"));
    EXPECT_EQ(reader.getCurrentFormatVersion(url), updaterVersion(300));
    EXPECT_EQ(reader.getLatestUpdater(url)->version(), updaterVersion(300));
    const QUrl unknown = QUrl::fromLocalFile(QStringLiteral("/tmp/a.unknown"));
    // A URL without an importer gives a default version and a null updater instead of an error.
    EXPECT_EQ(reader.getCurrentFormatVersion(unknown), DataVersion());
    EXPECT_EQ(reader.getLatestUpdater(unknown), nullptr);
}

TEST_F(UpdaterCollectionTest, UpdatersAboveTheApplicationVersionAreNeverChosen)
{
    registration.add(new TestPackageUpdater(DataVersion(3, 0, 0, 1), 0, 0));
    registration.add(new TestPackageUpdater(DataVersion(3, 0, 0, 0), 0, 0));
    const auto importer = impl.findImporter(QUrl::fromLocalFile(QStringLiteral("/tmp/a.mvx")));
    const auto all = impl.getUpdaters(importer, DataVersion());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.at(0)->version(), DataVersion(3, 0, 0, 0));
    ASSERT_EQ(impl.getPackageUpdaters(updaterVersion(1)).size(), 1);
    EXPECT_EQ(impl.getLatestUpdater(importer)->version(), DataVersion(3, 0, 0, 0));
}

TEST(UpdaterCollectionLastFormat, LastNonZeroFormatVersionFromTheEnd)
{
    TestFormatUpdater first(1, 1);
    TestFormatUpdater second(2, 0);
    TestFormatUpdater third(3, 0);
    PackageReader::UpdaterList list;
    // The updaters live on the stack, so the pointers get a deleter that does nothing. The default
    // one would delete objects that were not made with new.
    list.append(QSharedPointer<Ptv::Core::Extensions::IUpdater>(&first, [](auto*) {}));
    list.append(QSharedPointer<Ptv::Core::Extensions::IUpdater>(&second, [](auto*) {}));
    list.append(QSharedPointer<Ptv::Core::Extensions::IUpdater>(&third, [](auto*) {}));
    // The search goes backwards past 3 and 2, whose format version is zero, and stops at the first
    // updater with 1.1.0.1.
    EXPECT_EQ(PackageReader::Impl::lastFormatVersion(list), updaterVersion(1));
    EXPECT_EQ(PackageReader::Impl::lastFormatVersion({}), DataVersion());
}

// --- The format updater chain on its own -------------------------------------

TEST(FormatUpdaterChain, EmptyListLeavesDeviceAndReportAlone)
{
    QByteArray data("text");
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    auto report = QSharedPointer<Msg>::create();
    EXPECT_TRUE(PackageReader::Impl::applyFormatUpdaters({}, &buffer, report, nullptr));
    EXPECT_TRUE(report->children().isEmpty());
    EXPECT_EQ(buffer.pos(), 0);
    EXPECT_EQ(data, QByteArray("text"));
}

TEST(FormatUpdaterChain, NullReportRunsEveryUpdaterWithANullReport)
{
    QByteArray data("<a/>");
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    TestFormatUpdater one(1);
    TestFormatUpdater two(2);
    PackageReader::Impl::FormatUpdaterList list;
    list.append(QSharedPointer<Ptv::Core::Extensions::IDataFormatUpdater>(&one, [](auto*) {}));
    list.append(QSharedPointer<Ptv::Core::Extensions::IDataFormatUpdater>(&two, [](auto*) {}));
    EXPECT_TRUE(PackageReader::Impl::applyFormatUpdaters(list, &buffer, {}, nullptr));
    EXPECT_EQ(one.calls + two.calls, 2);
    EXPECT_TRUE(one.reports.at(0).isNull());
    // Each updater works on the text the one before it left, so the two marks stand in list order.
    EXPECT_EQ(data, QByteArray("<a/><!--format 1--><!--format 2-->"));
    // The device is back at its start after the chain, ready to be read from the beginning.
    EXPECT_EQ(buffer.pos(), 0);
}

// --- Package updater stages on their own --------------------------------------

TEST(PackageUpdaterStages, EntryMergesIntoAChildOfTheSameText)
{
    TestPackageUpdater updater(5);
    updater.messages[0] = QStringList{"stage zero"};
    PackageReader::Impl::PackageUpdaterList list;
    list.append(QSharedPointer<IPackageUpdater>(&updater, [](auto*) {}));
    auto report = QSharedPointer<Msg>::create();
    // The entry text is made of the updater's version and title. A child with exactly this text is
    // reused, which lets the two stages of one updater share an entry.
    report->addChild(QStringLiteral("1.1.0.5 : package 5"), Msg::Info)->addChild(QStringLiteral("earlier"), Msg::Info);
    EXPECT_TRUE(PackageReader::Impl::applyPackageUpdaters(IPackageUpdater::BeforeUrlConversion, list, nullptr, {},
                                                          report, nullptr));
    ASSERT_EQ(report->children().size(), 1);
    EXPECT_EQ(childTexts(report->children().at(0)), (QStringList{"earlier", "stage zero"}));
    EXPECT_TRUE(PackageReader::Impl::applyPackageUpdaters(IPackageUpdater::BeforeUrlConversion, {}, nullptr, {},
                                                          report, nullptr));
    EXPECT_EQ(report->children().size(), 1);
}
