// In process: what a failed input of the edit family leaves in the
// packages list. Its package must read back exactly as a package loaded
// and saved without edits, and the packages it registered must be gone.
#include "EditTestSupport.h"

#include "app/ProcessedPackage.h"
#include "app/Services.h"
#include "app/edit/Editor_Impl.h"
#include "core/UrlAliases.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include <QDir>

#include <memory>

using ProgramCommand::Editor_Impl;

namespace {

// Each test gets a folder of its own and works inside it, because the edits run in this process
// and name their files without a path.
class EditRollback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the first assertion, since TearDown runs even when SetUp fails and needs a
        // directory to go back to.
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder.path(QString())));
        ASSERT_TRUE(folder.write(QStringLiteral("noise.mvx"), EditTest::noisePackageXml()));
    }
    // The process leaves the folder here, before the `folder` member is destroyed.
    void TearDown() override { QDir::setCurrent(previous); }

    // Runs the edit in a service hub of its own; then writes every package
    // the list still holds, in list order, as "<name><n>.mvx" and answers
    // how many there were.
    int runAndKeep(QHash<QString, QVariant> options, const QString& name, int* exitCode)
    {
        Services services;
        Editor_Impl editor(&services);
        // `options` is a copy, so the caller's hash stays as it was. The input and the output name
        // are forced, while a graph name given by the caller wins over the default.
        options.insert(QStringLiteral("inputs"), QStringList{QStringLiteral("noise.mvx")});
        options.insert(QStringLiteral("output-name"), QStringLiteral("{inputName}_edited"));
        options.insert(QStringLiteral("output-graph-name"), options.value(QStringLiteral("output-graph-name"),
                                                                          QStringLiteral("{inputGraph}")));
        *exitCode = editor.run(options);
        const auto packages = services.packagesList()->getPackages();
        for (int i = 0; i < packages.size(); ++i) {
            // The checks here are EXPECT, as an ASSERT returns without a value and cannot stand in
            // a function that answers int.
            EXPECT_TRUE(ProgramCommand::ProcessedPackage(packages.at(i))
                            .save(folder.path(name + QString::number(i) + QStringLiteral(".mvx")),
                                  Ptv::Core::UrlAliases()));
        }
        return int(packages.size());
    }

    EditTest::EditFolder folder;
    QString previous;
};

} // namespace

// The reference is a run without edits, written as untouched0.mvx; the failing run is written as
// failed0.mvx by the same route, so any trace of an edit shows as a byte difference.
TEST_F(EditRollback, AFailedInPlaceInputIsUndoneToTheLoadedPackage)
{
    int exitCode = -1;
    ASSERT_EQ(runAndKeep({}, QStringLiteral("untouched"), &exitCode), 1);
    ASSERT_EQ(exitCode, 0);
    // The reference run wrote this file; left there, it would spoil the later check that the
    // failed run writes none.
    ASSERT_TRUE(QFile::remove(folder.path(QStringLiteral("noise_edited.mvx"))));

    // Several edits of different kinds come with one value that cannot hold: "x" for count, an
    // integer input.
    QHash<QString, QVariant> failing{
        {QStringLiteral("output-graph-name"), QStringLiteral("renamed")},
        {QStringLiteral("output-graph-label"), QStringLiteral("L")},
        {QStringLiteral("remove-output"), QStringList{QStringLiteral("a"), QStringLiteral("c")}},
        {QStringLiteral("remove-all-presets"), true},
        {QStringLiteral("insert-mvxprs"), QStringList{QStringLiteral("p.mvxprs")}},
        {QStringLiteral("set-default-value"), QStringList{QStringLiteral("roughness@0.9"), QStringLiteral("count@x")}},
    };
    ASSERT_TRUE(folder.write(QStringLiteral("p.mvxprs"),
                             EditTest::presetsFileXml(QStringLiteral("<mvxpreset pkgurl=\"pkg:///noise\" label=\"P\">"
                                                                     "<presetinput identifier=\"roughness\" uid=\"20\" "
                                                                     "type=\"0\" value=\"0.3\"/></mvxpreset>"))));
    ASSERT_EQ(runAndKeep(failing, QStringLiteral("failed"), &exitCode), 1);
    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(folder.exists(QStringLiteral("noise_edited.mvx")));
    EXPECT_EQ(folder.bytes(QStringLiteral("failed0.mvx")), folder.bytes(QStringLiteral("untouched0.mvx")));
}

// Here the count matters as much as the bytes: a new package still in the list would make
// runAndKeep answer 2 and write failed1.mvx.
TEST_F(EditRollback, AFailedInstantiationDropsTheNewPackage)
{
    int exitCode = -1;
    ASSERT_EQ(runAndKeep({}, QStringLiteral("untouched"), &exitCode), 1);
    const QHash<QString, QVariant> failing{
        {QStringLiteral("instantiate"), true},
        {QStringLiteral("hide-parameters"), true},
        {QStringLiteral("connect-input"), QStringList{QStringLiteral("img"), QStringLiteral("zzz")}},
    };
    EXPECT_EQ(runAndKeep(failing, QStringLiteral("failed"), &exitCode), 1);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(folder.bytes(QStringLiteral("failed0.mvx")), folder.bytes(QStringLiteral("untouched0.mvx")));
}
