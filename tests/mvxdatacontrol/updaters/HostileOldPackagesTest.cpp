// Old-format packages that the format updaters must still open, or refuse
// clearly and cheaply: font data separators before 1.1.0.20104, elements
// nested far deeper than any package nests them.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include "UpdaterTestSupport.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/updaters/DomUpdate.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater11000.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater14547FixAliasedUrl.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater15284ChangeUrls.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater17091ChangeResourcesType.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater17134fixpkgurls.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20174.h"

using namespace Ptv::MVXDataControl;
using namespace UpdaterTest;
using Ptv::Core::Extensions::DataVersion;

namespace {

/// A package of the format version, otherwise current, whose description
/// holds the byte 0x1F.
QByteArray packageWithSeparators(const QByteArray& version)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package><identifier v=\"p\"/><desc v=\"a\x1f"
           "b\"/><formatVersion v=\""
           + version + "\"/><updaterVersion v=\"" + version
           + "\"/><fileUID v=\"{0}\"/><versionUID v=\"0\"/><dependencies/><content/></package>";
}

/// The package read from the text, written to a file first; null when the
/// reader refuses it (`report` then tells why).
std::unique_ptr<Ptv::MVXData::Content::Package> readPackageText(const QByteArray& text,
                                                                 const QSharedPointer<Ptv::Core::Msg>& report)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).absoluteFilePath(QStringLiteral("old.mvx"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    const PackageReader reader;
    return std::unique_ptr<Ptv::MVXData::Content::Package>(reader.read(QUrl::fromLocalFile(path), report));
}

/// Elements nested to the depth, inside a package's content.
QByteArray nestedContent(int depth, const QByteArray& version)
{
    // The package and its content are two levels.
    const int inner = depth - 2;
    return oldContentPackage(QByteArray("<group>").repeated(inner) + QByteArray("</group>").repeated(inner), version);
}

} // namespace

TEST(HostileOldPackages, SeparatorsAreReplacedBeforeTheFirstParseOfAnyVersionBelow20104)
{
    // Each updater older than 1.1.0.20104 may be the first to parse the
    // text; it replaces the separators as 1.1.0.20104 would.
    const QByteArray text = oldContentPackage("<resource><fontdata v=\"a\x1f"
                                              "b\"/></resource>");
    const MVXFormatUpdater11000 split(DataVersion(1, 1, 0, 11000), DataVersion(1, 1, 0, 7049), 0);
    const MVXFormatUpdater14547FixAliasedUrl aliased(DataVersion(1, 1, 0, 14547), 0);
    const MVXFormatUpdater15284ChangeUrls urls(DataVersion(1, 1, 0, 15284), 0);
    const MVXFormatUpdater17091ChangeResourcesType types(DataVersion(1, 1, 0, 17091), 0);
    const MVXFormatUpdater17134fixpkgurls internal(DataVersion(1, 1, 0, 17134), 0);
    for (const Ptv::Core::Extensions::IDataFormatUpdater* updater :
         std::initializer_list<const Ptv::Core::Extensions::IDataFormatUpdater*>{&split, &aliased, &urls, &types,
                                                                                  &internal}) {
        SCOPED_TRACE(updater->version().toString().toStdString());
        const UpdateOutcome outcome = runUpdater(*updater, text);
        ASSERT_TRUE(outcome.ok) << reportLines(outcome.report).join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(outcome.text.contains('\x1f'));
        EXPECT_EQ(valuesOf(outcome.text, "fontdata"), QStringList{"a|b"});
    }
    // From 1.1.0.20104 on the text no longer holds the byte: a later
    // updater reads it as the XML error it is.
    const MVXFormatUpdater20174 later(DataVersion(1, 1, 0, 20174), 0);
    EXPECT_FALSE(runUpdater(later, text).ok);
}

TEST(HostileOldPackages, PackagesOlderThan20104WithSeparatorsOpen)
{
    for (const char* version : {"1.1.0.7049", "1.1.0.14000", "1.1.0.17100"}) {
        SCOPED_TRACE(version);
        auto report = QSharedPointer<Ptv::Core::Msg>::create();
        const auto package = readPackageText(packageWithSeparators(version), report);
        ASSERT_NE(package, nullptr) << report->toString(2).toStdString();
        EXPECT_EQ(package->desc.value(), "a|b");
    }
}

TEST(HostileOldPackages, NestingDeeperThanAnyPackageIsRefusedWithAClearMessage)
{
    const MVXFormatUpdater20174 updater(DataVersion(1, 1, 0, 20174), 0);
    const int limit = UpdaterTools::MaximumElementDepth;
    const UpdateOutcome deepest = runUpdater(updater, nestedContent(limit, "1.1.0.20104"));
    EXPECT_TRUE(deepest.ok) << reportLines(deepest.report).join(QLatin1Char('|')).toStdString();

    const QString message = QStringLiteral("4 Elements are nested deeper than %1 levels, which no package does").arg(limit);
    for (const int depth : {limit + 1, 200000}) {
        SCOPED_TRACE(depth);
        const QByteArray text = nestedContent(depth, "1.1.0.20104");
        const UpdateOutcome outcome = runUpdater(updater, text);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(reportLines(outcome.report), QStringList{message});
        EXPECT_EQ(outcome.text, text);
    }

    // Through the reader, the message stands under the updater's section.
    auto report = QSharedPointer<Ptv::Core::Msg>::create();
    EXPECT_EQ(readPackageText(nestedContent(limit + 1, "1.1.0.20104"), report), nullptr);
    EXPECT_TRUE(report->toString(2).contains(message.mid(2))) << report->toString(2).toStdString();
}
