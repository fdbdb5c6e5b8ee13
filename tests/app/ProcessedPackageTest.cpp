/*
 * Checks that saving a package clears its modified state only when the file was really written.
 * One package is edited, saved to an impossible path and then to a good one, while a listener
 * records each announced change.
 */
#include "app/ProcessedPackage.h"
#include "core/UrlAliases.h"
#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/resources/PackageStateListener.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Ptv::MVXData::Content::Package;
using Ptv::MVXDataControl::PackageStateListener;

TEST(ProcessedPackageTest, ASuccessfulSaveClearsTheModifiedState)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Ptv::MVXData::Content::PackagesList root;
    auto* package = new Package();
    package->identifier.setValueNoHistory("saved");
    root.content.pushBackNoHistory(package);
    // Connected after the identifier and list are set up without history, so the record starts
    // with the edit below.
    PackageStateListener* state = PackageStateListener::getOrCreate(package);
    std::vector<bool> announced;
    state->modifiedChanged.connect([&announced](bool modified) { announced.push_back(modified); });
    {
        Ptv::Data::ModificationContext context(std::make_shared<Ptv::Data::HistoryScratch>());
        package->identifier.setValue(context, "edited");
    }
    ASSERT_TRUE(state->isModified());

    const ProgramCommand::ProcessedPackage processed{ProgramCommand::ProcessedPackage::Box(package)};
    const Ptv::Core::UrlAliases aliases;

    // A save that cannot be written leaves the package modified.
    ASSERT_TRUE(QFile(folder.filePath("plain")).open(QIODevice::WriteOnly));
    EXPECT_FALSE(processed.save(folder.filePath("plain/under_a_file.mvx"), aliases));
    EXPECT_TRUE(state->isModified());

    EXPECT_TRUE(processed.save(folder.filePath("out.mvx"), aliases));
    EXPECT_FALSE(state->isModified()) << "the header stamps of the save are on disk too";
    // True comes from the edit and false from the second save; the failed save announces nothing.
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
}
