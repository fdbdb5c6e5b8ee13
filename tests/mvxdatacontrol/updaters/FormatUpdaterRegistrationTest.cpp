// The registry creates the format updaters once each, in the order of their
// versions, and the reader selects and stamps from them.
#include <gtest/gtest.h>

#include <QUrl>

#include <functional>

#include "core/ComponentsTable.h"
#include "mvxdatacontrol/io/IDataFormatUpdater.h"
#include "mvxdatacontrol/io/PackageReader.h"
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

using namespace Ptv::MVXDataControl;
using Ptv::Core::Extensions::DataVersion;
using Ptv::Core::Extensions::IDataFormatUpdater;

namespace {

struct RegistrationRow
{
    quint32 build;
    std::function<bool(const IDataFormatUpdater*)> isClass;
};

template <typename T>
std::function<bool(const IDataFormatUpdater*)> ofClass()
{
    return [](const IDataFormatUpdater* updater) { return dynamic_cast<const T*>(updater) != nullptr; };
}

} // namespace

TEST(FormatUpdaterRegistration, OneOfEachInTheOrderOfTheirVersions)
{
    const PackageReader reader;
    const RegistrationRow rows[] = {
        {11000, ofClass<MVXFormatUpdater11000>()},
        {14547, ofClass<MVXFormatUpdater14547FixAliasedUrl>()},
        {15284, ofClass<MVXFormatUpdater15284ChangeUrls>()},
        {17091, ofClass<MVXFormatUpdater17091ChangeResourcesType>()},
        {17134, ofClass<MVXFormatUpdater17134fixpkgurls>()},
        {19817, ofClass<MVXFormatUpdater19817vf6>()},
        {20104, ofClass<MVXFormatUpdater20104>()},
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
    };
    const auto updaters = Ptv::Core::ComponentsTable::getComponents<IDataFormatUpdater>();
    ASSERT_EQ(updaters.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < updaters.size(); ++i) {
        const RegistrationRow& row = rows[i];
        EXPECT_EQ(updaters.at(i)->version(), DataVersion(1, 1, 0, row.build));
        EXPECT_TRUE(row.isClass(updaters.at(i).get())) << row.build;
        EXPECT_EQ(updaters.at(i)->minimalVersion(), i == 0 ? DataVersion(1, 1, 0, 7049) : DataVersion());
    }

    // Files are written with the newest version.
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/work/a.mvx"));
    EXPECT_EQ(reader.getCurrentFormatVersion(url), DataVersion(1, 1, 0, 201903));
    EXPECT_EQ(reader.getLatestUpdater(url)->version(), DataVersion(1, 1, 0, 201903));
    // A second reader finds the same updaters.
    const PackageReader second;
    EXPECT_EQ(Ptv::Core::ComponentsTable::getComponents<IDataFormatUpdater>(), updaters);
}
