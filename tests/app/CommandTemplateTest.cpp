// The command template run in process: option handling, input collection,
// output naming, the order of the steps and the two error policies.
#include "app/AbstractKestruneCommand.h"
#include "app/AbstractKestruneCommand_Impl.h"
#include "app/KestruneProcessingError.h"
#include "app/KestruneSingleProcessingError.h"
#include "app/ProcessedPackage.h"
#include "app/Services.h"
#include "app/Updater.h"
#include "app/Updater_Impl.h"
#include "app/Exporter.h"
#include "core/Log.h"
#include "core/LogDelegate.h"
#include "program/OptionCategory.h"

#include "AppTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using ProgramCommand::AbstractKestruneCommand_Impl;
using ProgramCommand::KestruneProcessingError;
using ProgramCommand::KestruneSingleProcessingError;
using ProgramCommand::ProcessedPackage;

namespace {

// Records the template's steps and lets a test make them fail.
class RecordingImpl : public AbstractKestruneCommand_Impl
{
public:
    using AbstractKestruneCommand_Impl::AbstractKestruneCommand_Impl;

    // The whole list goes into one step with commas between the inputs, so loading a.mvx and b.mvx
    // reads "load a.mvx,b.mvx". CollectsInputs takes this text apart again, so the prefix and the
    // separator must stay as they are.
    void loadPackages(const QStringList& inputs) override { steps.append("load " + inputs.join(',')); }
    PackageBox findInputPackage(const QString&) override { return {}; }
    void resetInput() override { steps.append("resetInput"); }
    void finish() override { steps.append("finish"); }
    ProcessedPackage processInput(const QString& inputPath, const QString& outputPath, const PackageBox&) override
    {
        steps.append("process " + inputPath);
        outputs.append(outputPath);
        if (inputPath == failSingle)
            throw KestruneSingleProcessingError(QStringLiteral("single failure of %1").arg(inputPath));
        if (inputPath == failAll)
            throw KestruneProcessingError("whole failure");
        return {};
    }

    using AbstractKestruneCommand_Impl::outputPath;

    QStringList steps;
    QStringList outputs;
    QString failSingle;
    QString failAll;
};

// Collects the log lines of a test.
class LogCollector : public Ptv::Core::Log::AbstractDelegate
{
public:
    // The level is put in first and the two texts together in one call, so a percent marker inside
    // a message is not expanded again. An error at level 2 reads "2 Kestrune Terminating...",
    // which is the form the tests look up.
    void log(int level, const QString& category, const QString& text) override
    {
        lines.append(QStringLiteral("%1 %2 %3").arg(level).arg(category, text));
    }
    QStringList lines;
};

class CommandTemplate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        // Relative inputs and outputs resolve against the current folder, which belongs to the
        // whole process; the earlier one is saved first so that TearDown can put it back.
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        services = std::make_unique<Services>();
        // impl gets a bare pointer to services, so services is made first and, in TearDown,
        // released after it.
        impl = std::make_unique<RecordingImpl>(services.get());
        collector = QSharedPointer<LogCollector>::create();
        Ptv::Core::Log::pushDelegate(collector);
    }
    void TearDown() override
    {
        // Taken off first, so that nothing logged while the objects go away, or by a later test,
        // reaches this collector.
        Ptv::Core::Log::removeDelegate(collector);
        impl.reset();
        services.reset();
        QDir::setCurrent(previous);
    }

    int run(const QHash<QString, QVariant>& options) { return impl->run(options); }
    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }

    QTemporaryDir dir;
    QString previous;
    std::unique_ptr<Services> services;
    std::unique_ptr<RecordingImpl> impl;
    QSharedPointer<LogCollector> collector;
};

QHash<QString, QVariant> withInputs(const QStringList& inputs, QHash<QString, QVariant> options = {})
{
    options.insert("inputs", inputs);
    return options;
}

} // namespace

TEST_F(CommandTemplate, NamesOutputsFromThePatterns)
{
    struct Case
    {
        QString input;
        QHash<QString, QVariant> options;
        QString expected;
    };
    // Without output-path the result lands in the current folder, and {inputPath} stands for the
    // folder of the input: a/b/pkg.mvx gives a/b. Each placeholder works in its own option only;
    // in the other one it stays as plain text. The suffix .mvx is added unless the name already
    // ends in it in lower case, so x.MVX becomes x.MVX.mvx, and pkg.final.mvx loses only its last
    // suffix as {inputName}.
    const QList<Case> cases{
        {"a/b/pkg.mvx", {{"output-name", "{inputName}_updated"}}, "pkg_updated.mvx"},
        {"a/b/pkg.mvx", {{"output-name", "{inputName}_updated"}, {"output-path", "{inputPath}"}},
         "a/b/pkg_updated.mvx"},
        {"a/b/pkg.mvx", {{"output-name", "{inputName}.mvx"}}, "pkg.mvx"},
        {"a/b/pkg.mvx", {{"output-name", "x.MVX"}}, "x.MVX.mvx"},
        {"pkg.final.mvx", {{"output-name", "{inputName}"}}, "pkg.final.mvx"},
        {"pkg.mvx", {}, "pkg.mvx"},
        {"a/pkg.mvx", {{"output-name", "{inputPath}"}, {"output-path", "{inputName}"}}, "{inputName}/{inputPath}.mvx"},
        {"a/pkg.mvx", {{"output-name", "n"}, {"output-path", "out/{inputPath}/x"}}, "out/a/x/n.mvx"},
        {"a/pkg.mvx", {{"output-name", "n"}, {"output-path", "/abs"}}, "/abs/n.mvx"},
        {"a/pkg.mvx", {{"output-name", "/elsewhere/n"}}, "/elsewhere/n.mvx"},
    };
    for (const Case& test : cases) {
        impl->outputs.clear();
        ASSERT_EQ(run(withInputs({test.input}, test.options)), 0);
        ASSERT_EQ(impl->outputs.size(), 1);
        // Output paths arrive absolute, so a relative expectation is completed with the test
        // folder. /abs/n.mvx is compared as it stands, and processInput only records it.
        const QString expected = QDir::isAbsolutePath(test.expected) ? test.expected : path(test.expected);
        EXPECT_EQ(impl->outputs.first(), expected) << test.input.toStdString() << " -> " << test.expected.toStdString();
    }

    impl->outputs.clear();
    EXPECT_EQ(run(withInputs({"a.mvx"}, {{"output-name", ""}})), 1);
    EXPECT_TRUE(collector->lines.contains("2 Kestrune Output name is empty."));
    EXPECT_TRUE(collector->lines.contains("2 Kestrune Terminating..."));
}

TEST_F(CommandTemplate, RunsTheStepsInOrderAndSkipsFailedInputs)
{
    impl->failSingle = "b.mvx";
    EXPECT_EQ(run(withInputs({"a.mvx", "b.mvx", "c.mvx"})), 1);
    // One reset comes before loading and one more before each input. The failure of b.mvx costs
    // only that input: c.mvx is still processed and finish still runs, while the exit code is 1.
    EXPECT_EQ(impl->steps, (QStringList{"resetInput", "load a.mvx,b.mvx,c.mvx", "resetInput", "process a.mvx",
                                        "resetInput", "process b.mvx", "resetInput", "process c.mvx", "finish"}));
    const qsizetype error = collector->lines.indexOf("2 Kestrune single failure of b.mvx");
    // indexOf gives -1 for a missing line, and the line after it would then be the first of the
    // log; the test stops here instead.
    ASSERT_GE(error, 0);
    EXPECT_EQ(collector->lines.value(error + 1), "2 Kestrune Skipping b.mvx...");
}

TEST_F(CommandTemplate, AWholeCommandFailureStopsAtOnce)
{
    impl->failAll = "b.mvx";
    EXPECT_EQ(run(withInputs({"a.mvx", "b.mvx", "c.mvx"})), 1);
    EXPECT_FALSE(impl->steps.contains("process c.mvx"));
    EXPECT_FALSE(impl->steps.contains("finish"));
    const qsizetype error = collector->lines.indexOf("2 Kestrune whole failure");
    ASSERT_GE(error, 0);
    EXPECT_EQ(collector->lines.value(error + 1), "2 Kestrune Terminating...");
}

TEST_F(CommandTemplate, InputsNamedTwiceAreProcessedOnce)
{
    // The three spellings of a.mvx lead to one file, and the first spelling is the one kept. b.mvx
    // is not created, so a repeated name is dropped for a missing file too.
    ASSERT_TRUE(AppTest::writeText(path("a.mvx"), "x"));
    EXPECT_EQ(run(withInputs({"a.mvx", "./a.mvx", path("a.mvx"), "b.mvx", "b.mvx"})), 0);
    EXPECT_EQ(impl->steps.filter("process"), (QStringList{"process a.mvx", "process b.mvx"}));
}

TEST_F(CommandTemplate, CollectsInputs)
{
    for (const char* file : {"tree/a.mvx", "tree/sub/b.mvx", "tree/sub/c.txt", "tree/d.MVX"})
        ASSERT_TRUE(AppTest::writeText(path(file), "x"));

    run(withInputs({"tree", "missing.mvx"}, {{"recursive", true}}));
    // mid(5) cuts off "load ", five characters, and the rest splits into the inputs. value(0)
    // gives an empty text when nothing was loaded, so the comparison fails instead of the access.
    QStringList loaded = impl->steps.filter("load").value(0).mid(5).split(',');
    loaded.sort();
    // The name filter ignores letter case, as Qt's name filters do.
    EXPECT_EQ(loaded, (QStringList{"missing.mvx", "tree/a.mvx", "tree/d.MVX", "tree/sub/b.mvx"}));

    impl->steps.clear();
    run(withInputs({"tree"}));
    EXPECT_EQ(impl->steps.filter("load"), QStringList{"load tree"});

    EXPECT_EQ(run(withInputs({})), 1);
    EXPECT_TRUE(collector->lines.contains("2 Kestrune No input file were given to process."));
}

TEST_F(CommandTemplate, PresetsPathAndAliases)
{
    EXPECT_EQ(run(withInputs({"a.mvx"}, {{"presets-path", "lib"}})), 0);
    // A relative presets path is made absolute against the current folder and registered as the
    // path of the alias mvx.
    EXPECT_EQ(impl->aliases().getAliasPath("mvx"), path("lib"));
    EXPECT_TRUE(collector->lines.contains("0 Kestrune Presets Path added: " + path("lib")));

    EXPECT_EQ(run(withInputs({"a.mvx"}, {{"presets-path", "lib"},
                                         {"alias", QStringList{"mvx://other", "broken", "empty://", "p://x/y"}}})),
              0);
    EXPECT_EQ(impl->aliases().getAliasPath("mvx"), "other");
    EXPECT_EQ(impl->aliases().getAliasPath("p"), "x/y");
    EXPECT_TRUE(impl->aliases().getAliasPath("empty").isEmpty());

    // Earlier runs in this test recorded "load a.mvx" too, and the last check needs that step to
    // be absent.
    impl->steps.clear();
    EXPECT_EQ(run(withInputs({"a.mvx"}, {{"presets-path", ""}})), 1);
    EXPECT_TRUE(collector->lines.contains("2 Kestrune Path to presets is missing or empty"));
    EXPECT_FALSE(impl->steps.contains("load a.mvx"));
}

TEST(Subcommands, DeclareTheirOptions)
{
    Services services;
    const ProgramCommand::Updater updater(&services);
    const ProgramCommand::Exporter exporter(&services);

    // Flattens a description into one line per category, with the names of one option joined by a
    // slash: inputs/input is a single option with two names.
    const auto names = [](const Ptv::Program::CommandDescription& description) {
        QStringList result;
        for (const Ptv::Program::OptionCategory& category : description.categories()) {
            QStringList options;
            for (const auto& option : category.options())
                options.append(option.names().join('/'));
            result.append(category.name() + ": " + options.join(' '));
        }
        return result;
    };
    EXPECT_EQ(updater.name(), "update");
    EXPECT_EQ(names(updater.commandDescription()),
              (QStringList{"Input file options: inputs/input presets-path alias no-dependency recursive/r",
                           "Output file options: output-path output-name"}));
    ASSERT_EQ(updater.commandDescription().categories().size(), 2);
    ASSERT_EQ(updater.commandDescription().categories()[1].options().size(), 2);
    EXPECT_EQ(updater.commandDescription().categories()[1].options()[1].defaultValues(),
              QStringList{"{inputName}_updated"});
    EXPECT_EQ(updater.positionalArgumentName(), "inputs");

    EXPECT_EQ(exporter.name(), "export");
    EXPECT_EQ(names(exporter.commandDescription()),
              (QStringList{"Input file options: inputs/input presets-path alias no-dependency",
                           "Output file options: output-path", "Specific options: preserve-alias build-archive"}));
    EXPECT_EQ(exporter.defaultOutputName(), "{inputName}_exported");
}

TEST(UpdaterStep, AnInputWithoutLoadedPackageIsAFailureOfThatInput)
{
    Services services;
    ProgramCommand::Updater_Impl impl(&services);
    try {
        impl.processInput("a.mvx", "/out/a_updated.mvx", {});
        // Reached only when processInput returns normally. An exception of another type is not
        // caught here and fails the test through GoogleTest.
        ADD_FAILURE() << "no failure reported";
    } catch (const KestruneSingleProcessingError& error) {
        EXPECT_STREQ(error.what(), "No loaded package found for input \"a.mvx\"");
    }
}
