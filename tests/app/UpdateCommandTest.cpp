// End-to-end runs of `kestrune update` on packages written here.
#include "AppTestSupport.h"
#include "support/TestSupport.h"

#include "core/DataVersion.h"
#include "mvxdatacontrol/io/IUpdater.h"
#include "mvxdatacontrol/io/PackageReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace AppTest;

namespace {

class UpdateCommand : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }
    void write(const QString& relative, const QString& text) const { ASSERT_TRUE(writeText(path(relative), text)); }
    ProgramRun run(const QStringList& arguments) const { return runKestrune(arguments, dir.path()); }

    // The versions a saved package gets: those the reader reports for a
    // package file, or the ones read when it reports none.
    static QString expectedFormatVersion(const QString& read)
    {
        const Ptv::MVXDataControl::PackageReader reader;
        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/x/a.mvx"));
        if (!reader.getLatestUpdater(url))
            return read;
        const auto current = reader.getCurrentFormatVersion(url);
        return current.isNull() ? read : current.toString();
    }
    static QString expectedUpdaterVersion()
    {
        const Ptv::MVXDataControl::PackageReader reader;
        const auto updater = reader.getLatestUpdater(QUrl::fromLocalFile(QStringLiteral("/x/a.mvx")));
        return updater ? updater->version().toString() : QStringLiteral("0.0.0.0");
    }

    QTemporaryDir dir;
};

// The uids that the package's object URLs name through "?dependency=".
QStringList namedUids(const QString& text)
{
    QStringList uids;
    const QRegularExpression named(QStringLiteral("\\?dependency=([0-9]+)"));
    for (auto it = named.globalMatch(text); it.hasNext();)
        uids.append(it.next().captured(1));
    return uids;
}

// Every uid an object URL names belongs to a dependency of the package, and
// both instances name the one dependency on lib.mvx left.
void expectReferencesToTheDependencyKept(const QString& text, const std::string& file)
{
    SCOPED_TRACE(file);
    const QStringList files = values(text, QStringLiteral("filename"));
    QStringList onLib;
    for (const QString& name : files) {
        if (name.endsWith(QStringLiteral("lib.mvx")))
            onLib.append(name);
    }
    ASSERT_EQ(onLib.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    // The dependencies come first in the file, each with its uid.
    const QRegularExpression dependency(
        QStringLiteral("<dependency><filename v=\"([^\"]*)\"/><uid v=\"([0-9]+)\"/>"));
    QSet<QString> dependencyUids;
    QString libUid;
    for (auto it = dependency.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        dependencyUids.insert(match.captured(2));
        if (match.captured(1).endsWith(QStringLiteral("lib.mvx")))
            libUid = match.captured(2);
    }
    ASSERT_EQ(dependencyUids.size(), files.size()) << text.toStdString();
    for (const QString& uid : namedUids(text))
        EXPECT_TRUE(dependencyUids.contains(uid)) << "names no dependency: " << uid.toStdString();
    EXPECT_EQ(values(text, QStringLiteral("path")),
              (QStringList{QStringLiteral("pkg:///lib?dependency=") + libUid,
                           QStringLiteral("pkg:///lib?dependency=") + libUid}));
}

// Index of the first line of the text that contains the fragment; -1 when none.
qsizetype lineOf(const QString& text, const QString& fragment)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(fragment))
            return i;
    }
    return -1;
}

} // namespace

TEST_F(UpdateCommand, WritesTheUpdatedCopyIntoTheWorkingFolderWithCurrentVersions)
{
    write("in/a.mvx", packageXml("a"));
    const QString original = readText(path("in/a.mvx"));

    const ProgramRun result = run({"update", "in/a.mvx"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);

    const QString updated = readText(path("a_updated.mvx"));
    ASSERT_FALSE(updated.isEmpty());
    EXPECT_EQ(firstValue(updated, "formatVersion"), expectedFormatVersion(currentVersion()));
    EXPECT_EQ(firstValue(updated, "updaterVersion"), expectedUpdaterVersion());
    EXPECT_EQ(firstValue(updated, "identifier"), "a");
    EXPECT_EQ(readText(path("in/a.mvx")), original);
    // No backup is made beside the input.
    EXPECT_FALSE(QFileInfo::exists(path("in/.autosave")));
}

TEST_F(UpdateCommand, UpdatingTheUpdatedFileGivesTheSameBytes)
{
    write("lib/b.mvx", packageXml("b", {}, {{"tex", "textures/wood.png", ""}}));
    ASSERT_TRUE(writeText(path("lib/textures/wood.png"), "png"));
    write("a.mvx", packageXml("a", {{"lib/b.mvx", 7}}));

    ASSERT_EQ(run({"update", "a.mvx", "--output-path", "first"}).exitCode, 0);
    const ProgramRun second = run({"update", "first/a_updated.mvx", "--output-path", "first", "--output-name", "again"});
    ASSERT_EQ(second.exitCode, 0) << ::testing::PrintToString(second);

    const QByteArray once = TestSupport::readFile(path("first/a_updated.mvx"));
    EXPECT_FALSE(once.isEmpty());
    EXPECT_EQ(TestSupport::readFile(path("first/again.mvx")), once);
    EXPECT_EQ(firstValue(QString::fromUtf8(once), "filename"), "../lib/b.mvx");
}

TEST_F(UpdateCommand, InPlaceUpdateReplacesTheInputAndLeavesNothingElse)
{
    write("in/a.mvx", packageXml("a"));
    const ProgramRun result = run({"update", "in/a.mvx", "--output-path", "{inputPath}", "--output-name", "{inputName}"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);

    EXPECT_EQ(filesBelow(path("in")), QStringList{"a.mvx"});
    EXPECT_EQ(firstValue(readText(path("in/a.mvx")), "updaterVersion"), expectedUpdaterVersion());
}

TEST_F(UpdateCommand, RecursiveSearchFindsPackagesInFolders)
{
    write("tree/a.mvx", packageXml("a"));
    write("tree/sub/b.mvx", packageXml("b"));
    write("tree/sub/notes.txt", "not a package");

    const ProgramRun result = run({"update", "-r", "tree", "--output-path", "{inputPath}"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(filesBelow(path("tree")),
              (QStringList{"a.mvx", "a_updated.mvx", "sub/b.mvx", "sub/b_updated.mvx", "sub/notes.txt"}));

    // Without it the folder is handed to loading as a package path.
    const ProgramRun plain = run({"update", "tree"});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_TRUE(plain.err.contains(QStringLiteral("Cannot load: ") + path("tree") + QLatin1Char('\n')))
        << ::testing::PrintToString(plain);
}

TEST_F(UpdateCommand, DependenciesLoadBreadthFirstEachFileOnce)
{
    // a -> b, c; b -> d; c -> d, b.
    write("a.mvx", packageXml("a", {{"b.mvx", 11}, {"c.mvx", 12}}));
    write("b.mvx", packageXml("b", {{"d.mvx", 13}}));
    write("c.mvx", packageXml("c", {{"d.mvx", 13}, {"b.mvx", 11}}));
    write("d.mvx", packageXml("d"));

    const ProgramRun result = run({"--verbose", "update", "a.mvx", "./a.mvx"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);

    const qsizetype loaded = lineOf(result.err, "Packages loaded:");
    ASSERT_GE(loaded, 0) << ::testing::PrintToString(result);
    const QStringList lines = result.err.split(QLatin1Char('\n')).mid(loaded + 1, 4);
    QStringList listed;
    for (const QString& line : lines)
        listed.append(QFileInfo(line.trimmed()).fileName());
    EXPECT_EQ(listed, (QStringList{"a.mvx", "b.mvx", "c.mvx", "d.mvx"})) << ::testing::PrintToString(result);

    // The input named twice is saved once.
    EXPECT_EQ(result.err.count(QStringLiteral("Package Saved:")), 1) << ::testing::PrintToString(result);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Input given more than once, processed once: ./a.mvx")));
    EXPECT_TRUE(QFileInfo::exists(path("a_updated.mvx")));
}

// "sub/../a.mvx" with sub missing names no file, as the system walks it:
// it is reported as not loadable, not as a second name of a.mvx.
TEST_F(UpdateCommand, AnInputPathThroughAMissingFolderIsOnlyNotLoadable)
{
    write("a.mvx", packageXml("a"));
    for (const QStringList& inputs : {QStringList{"sub/../a.mvx", "a.mvx"}, QStringList{"a.mvx", "sub/../a.mvx"}}) {
        SCOPED_TRACE(inputs.join(", ").toStdString());
        const ProgramRun result = run(QStringList{"update"} + inputs);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains(QStringLiteral("Cannot load: sub/../a.mvx"))) << ::testing::PrintToString(result);
        EXPECT_FALSE(result.err.contains(QStringLiteral("given more than once"))) << ::testing::PrintToString(result);
        EXPECT_FALSE(QFileInfo::exists(path("a_updated.mvx")));
    }
}

TEST_F(UpdateCommand, LoadingFailuresGoToStandardErrorAndStopTheCommand)
{
    write("a.mvx", packageXml("a"));
    write("c.mvx", packageXml("c"));
    const ProgramRun missing = run({"update", "a.mvx", "missing.mvx", "c.mvx"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("\nCannot load: missing.mvx\n")) ||
                missing.err.startsWith(QStringLiteral("Cannot load: missing.mvx\n")))
        << ::testing::PrintToString(missing);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("At least one input file cannot be correctly loaded.")));
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Terminating...")));
    EXPECT_FALSE(QFileInfo::exists(path("a_updated.mvx")));

    write("top.mvx", packageXml("top", {{"mid.mvx", 21}}));
    write("mid.mvx", packageXml("mid", {{"gone.mvx", 22}}));
    const ProgramRun dependency = run({"update", "top.mvx"});
    EXPECT_EQ(dependency.exitCode, 1);
    const qsizetype from = lineOf(dependency.err, QStringLiteral("Cannot load dependency from : ") + path("mid.mvx"));
    const qsizetype failed = lineOf(dependency.err, QStringLiteral("Cannot load dependency: ") + path("gone.mvx"));
    EXPECT_GE(from, 0) << ::testing::PrintToString(dependency);
    EXPECT_EQ(failed, from + 1) << ::testing::PrintToString(dependency);

    // Without dependencies the inputs alone are read and saved.
    const ProgramRun alone = run({"update", "top.mvx", "--no-dependency"});
    EXPECT_EQ(alone.exitCode, 0) << ::testing::PrintToString(alone);
    EXPECT_TRUE(QFileInfo::exists(path("top_updated.mvx")));
}

TEST_F(UpdateCommand, AFailedSaveSkipsThatInputOnly)
{
    write("in/a.mvx", packageXml("a"));
    write("in/b.mvx", packageXml("b"));
    // A folder stands where the output of a would go.
    write("a.mvx/keep.txt", "kept");

    const ProgramRun result = run({"update", "in/a.mvx", "in/b.mvx", "--output-name", "{inputName}"});
    EXPECT_EQ(result.exitCode, 1);
    const qsizetype error =
        lineOf(result.err, QStringLiteral("Could not save output to \"%1\"").arg(path("a.mvx")));
    EXPECT_GE(error, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(lineOf(result.err, QStringLiteral("Skipping in/a.mvx...")), error + 1);
    EXPECT_EQ(readText(path("a.mvx/keep.txt")), "kept");
    EXPECT_EQ(firstValue(readText(path("b.mvx")), "identifier"), "b");
}

TEST_F(UpdateCommand, WithoutInputTheCommandTerminates)
{
    const ProgramRun result = run({"update"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("No input file were given to process.")));
    EXPECT_TRUE(result.err.contains(QStringLiteral("Terminating...")));
}

TEST_F(UpdateCommand, TwoInputsWithOneOutputFailTheSecond)
{
    write("tree/a/x.mvx", packageXml("first"));
    write("tree/b/x.mvx", packageXml("second"));
    const ProgramRun result = run({"--verbose", "update", "-r", "tree"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.count(QStringLiteral("Package Saved:")), 1) << ::testing::PrintToString(result);
    EXPECT_EQ(result.err.count(QStringLiteral("Skipping ")), 1) << ::testing::PrintToString(result);
    const qsizetype error = lineOf(result.err, QStringLiteral("earlier in this run"));
    ASSERT_GE(error, 0) << ::testing::PrintToString(result);
    // The saved one is the input processed first, the other is skipped.
    const QString saved = firstValue(readText(path("x_updated.mvx")), "identifier");
    const QString skipped = saved == "first" ? "tree/b/x.mvx" : "tree/a/x.mvx";
    EXPECT_TRUE(saved == "first" || saved == "second") << saved.toStdString();
    EXPECT_EQ(lineOf(result.err, QStringLiteral("Skipping %1...").arg(skipped)), error + 1)
        << ::testing::PrintToString(result);

    // An output that is another input of the run is not written over.
    write("c.mvx", packageXml("c"));
    write("d.mvx", packageXml("d"));
    const ProgramRun over = run({"update", "c.mvx", "d.mvx", "--output-name", "d"});
    EXPECT_EQ(over.exitCode, 1);
    EXPECT_TRUE(over.err.contains(QStringLiteral("is input d.mvx of this run"))) << ::testing::PrintToString(over);
    EXPECT_EQ(firstValue(readText(path("d.mvx")), "identifier"), "d");
}

TEST_F(UpdateCommand, ADependencyThatIsNoRegularFileFailsTheLoading)
{
    ASSERT_TRUE(QDir().mkpath(path("in")));
    ASSERT_EQ(::mkfifo(path("in/lib.mvx").toLocal8Bit().constData(), 0600), 0);
    write("in/a.mvx", packageXml("a", {{"lib.mvx", 5}}));
    const ProgramRun result = run({"update", "in/a.mvx"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("not a regular file"))) << ::testing::PrintToString(result);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Cannot load dependency: ") + path("in/lib.mvx")));
}

TEST_F(UpdateCommand, APackageNamingItselfAsADependencyKeepsNamingItself)
{
    // "user" instances "base" of the same package through a dependency on
    // the package's own file (uid 9), once alone and once beside a
    // "?himself" dependency (uid 4).
    const QString graphs =
        QStringLiteral("<graph><identifier v=\"base\"/><uid v=\"100\"/><graphOutputs><graphoutput><identifier "
                       "v=\"output\"/><uid v=\"101\"/></graphoutput></graphOutputs><compNodes/><baseParameters/>"
                       "<root/></graph><graph><identifier v=\"user\"/><uid v=\"110\"/><graphOutputs/><compNodes>"
                       "<compNode><uid v=\"200\"/><compOutputs><compOutput><uid v=\"201\"/></compOutput>"
                       "</compOutputs><compImplementation><compInstance><path v=\"pkg:///base?dependency=9\"/>"
                       "<parameters/></compInstance></compImplementation></compNode></compNodes><baseParameters/>"
                       "<root/></graph>");
    const auto package = [&](const QString& dependencies) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"self\"/>"
                              "<formatVersion v=\"%1\"/><updaterVersion v=\"%1\"/><fileUID "
                              "v=\"{00000000-0000-4000-8000-000000000009}\"/><versionUID v=\"0\"/><dependencies>")
                   .arg(currentVersion()) +
               dependencies + QStringLiteral("</dependencies><content>") + graphs +
               QStringLiteral("</content></package>\n");
    };
    const auto dependency = [](const QString& file, unsigned uid) {
        return QStringLiteral("<dependency><filename v=\"%1\"/><uid v=\"%2\"/><type v=\"package\"/><fileUID v=\"0\"/>"
                              "<versionUID v=\"0\"/></dependency>")
            .arg(file)
            .arg(uid);
    };
    const QStringList cases{dependency(QStringLiteral("self.mvx"), 9),
                            dependency(QStringLiteral("?himself"), 4) + dependency(QStringLiteral("self.mvx"), 9)};
    for (const QString& dependencies : cases) {
        SCOPED_TRACE(dependencies.toStdString());
        write("self.mvx", package(dependencies));
        // Updated, then updated again by a fresh process reading it back.
        ASSERT_EQ(run({"update", "self.mvx"}).exitCode, 0);
        const ProgramRun again = run({"update", "self_updated.mvx", "--output-name", "again"});
        ASSERT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
        for (const char* file : {"self_updated.mvx", "again.mvx"}) {
            const QString text = readText(path(QString::fromLatin1(file)));
            // One dependency, on the package itself; the instance names it.
            EXPECT_EQ(values(text, "filename"), QStringList{QStringLiteral("?himself")}) << file;
            const QStringList uids = values(text, "uid");
            const QString instance = firstValue(text, "path");
            ASSERT_FALSE(uids.isEmpty());
            EXPECT_EQ(instance, QStringLiteral("pkg:///base?dependency=") + uids.first()) << file;
        }
    }
}

// A package listing lib.mvx twice (by the same text, or once through a
// link to it) under two uids, each instanced by a node of its own: the
// second dependency goes when the package is read, and what named it names
// the first, in every package saved, in place or not, and when read again.
TEST_F(UpdateCommand, ReferencesToADuplicateNameTheDependencyKept)
{
    write(QStringLiteral("lib.mvx"), packageXml(QStringLiteral("lib")));
    ASSERT_TRUE(QFile::link(QStringLiteral("lib.mvx"), path(QStringLiteral("alink.mvx"))));
    struct Case
    {
        const char* name;
        QString second;
    };
    const Case cases[] = {{"the same text", QStringLiteral("lib.mvx")},
                          {"through a link", QStringLiteral("alink.mvx")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString package = packageXml(QStringLiteral("a"), {{QStringLiteral("lib.mvx"), 1}, {c.second, 2}});
        package.replace(QStringLiteral("pkg:///alink?"), QStringLiteral("pkg:///lib?"));
        ASSERT_EQ(namedUids(package), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        write(QStringLiteral("a.mvx"), package);

        const ProgramRun updated = run({"update", "a.mvx", "--output-path", "out", "--output-name", "updated"});
        ASSERT_EQ(updated.exitCode, 0) << ::testing::PrintToString(updated);
        EXPECT_TRUE(updated.err.contains(QStringLiteral("Removed multi dependency"))) << updated.err.toStdString();
        expectReferencesToTheDependencyKept(readText(path(QStringLiteral("out/updated.mvx"))), "update");

        const ProgramRun edited = run({"edit", "a.mvx", "--output-path", "out", "--output-name", "edited"});
        ASSERT_EQ(edited.exitCode, 0) << ::testing::PrintToString(edited);
        expectReferencesToTheDependencyKept(readText(path(QStringLiteral("out/edited.mvx"))), "edit");

        const ProgramRun inPlace = run({"update", "a.mvx", "--output-path", "{inputPath}", "--output-name",
                                        "{inputName}"});
        ASSERT_EQ(inPlace.exitCode, 0) << ::testing::PrintToString(inPlace);
        expectReferencesToTheDependencyKept(readText(path(QStringLiteral("a.mvx"))), "in place");

        // Read again, the package saved in place keeps its reference.
        const ProgramRun again = run({"update", "a.mvx", "--output-path", "out", "--output-name", "again"});
        ASSERT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
        EXPECT_FALSE(again.err.contains(QStringLiteral("multi dependency"))) << again.err.toStdString();
        expectReferencesToTheDependencyKept(readText(path(QStringLiteral("out/again.mvx"))), "read again");
    }
}

// A package depending on itself ("?himself"), as the program's own merges
// write them, is read without a word: alone, as a dependency of another
// input, and as the output merged into that an input depends on (which the
// run holds already and does not read again).
TEST_F(UpdateCommand, APackageOnItselfIsReadWithoutAWarning)
{
    // Its graph instances a second graph of its own through the dependency.
    QString lib = packageXml(QStringLiteral("lib"), {{QStringLiteral("?himself"), 4}});
    lib.replace(QStringLiteral("pkg:///?himself?"), QStringLiteral("pkg:///base?"));
    lib.replace(QStringLiteral("  </content>"),
                QStringLiteral("    <graph><identifier v=\"base\"/><uid v=\"110\"/><graphOutputs><graphoutput>"
                               "<identifier v=\"output\"/><uid v=\"111\"/></graphoutput></graphOutputs><compNodes/>"
                               "<baseParameters/><root/></graph>\n  </content>"));
    ASSERT_TRUE(lib.contains(QStringLiteral("pkg:///base?dependency=4")));
    write(QStringLiteral("lib.mvx"), lib);
    write(QStringLiteral("user.mvx"), packageXml(QStringLiteral("user"), {{QStringLiteral("lib.mvx"), 7}}));

    const QList<QStringList> runs{
        {"update", "lib.mvx", "--output-path", "out"},
        {"info", "lib.mvx"},
        {"update", "user.mvx", "--output-path", "out"},
        {"edit", "user.mvx", "--output-path", "out", "--output-name", "edited"},
        {"instantiate", "user.mvx", "--output-path", "out", "--output-name", "made"},
        // The output is lib.mvx, which user.mvx depends on.
        {"edit", "user.mvx", "--output-path", ".", "--output-name", "lib", "--output-merge"},
        // And again, from what that merge saved.
        {"update", "lib.mvx", "--output-path", "out", "--output-name", "merged"},
    };
    for (const QStringList& arguments : runs) {
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString()
                                      << ::testing::PrintToString(result);
        // Nothing of the package list's own (the test packages' outputs
        // have no root outputs, which is said too).
        EXPECT_FALSE(result.err.contains(QStringLiteral("[MVXDataControl/PackagesListManager]")))
            << arguments.join(QLatin1Char(' ')).toStdString() << result.err.toStdString();
    }
    const QString merged = readText(path(QStringLiteral("lib.mvx")));
    EXPECT_EQ(values(merged, QStringLiteral("identifier")).count(QStringLiteral("user")), 1) << merged.toStdString();
    EXPECT_TRUE(values(merged, QStringLiteral("filename")).contains(QStringLiteral("?himself")));
}

// A Qt program takes its C locale from the environment: under a locale whose
// decimal point is a comma, every number is still read and written in the
// package's own conventions, so the files written and the description printed
// are the same bytes as under the C locale.
TEST_F(UpdateCommand, TheProcessLocaleChangesNoNumberReadOrWritten)
{
    // The example graph, its roughness default made a scalar float.
    QString wood = readText(TestSupport::corpusDir() + QStringLiteral("/../../examples/graph/wood.mvx"));
    ASSERT_TRUE(wood.contains(QStringLiteral("<constantValueFloat1 v=\"0.5\"/>")));
    wood.replace(QStringLiteral("<constantValueFloat1 v=\"0.5\"/>"), QStringLiteral("<constantValueFloat v=\"0.25\"/>"));
    write("in/wood.mvx", wood);
    const QStringList packages {path("in/wood.mvx")};
    QMap<QString, QString> written[2];
    QString described[2];
    const QString locales[2] = {QStringLiteral("C.UTF-8"), QStringLiteral("de_DE.UTF-8")};
    for (int i = 0; i < 2; ++i) {
        const QString out = path(QStringLiteral("out-%1").arg(i));
        const QList<QPair<QString, QString>> environment {{QStringLiteral("LC_ALL"), locales[i]}};
        const ProgramRun update =
            runKestruneWithEnvironment(QStringList {"update"} + packages + QStringList {"--output-path", out},
                                       dir.path(), environment);
        EXPECT_EQ(update.exitCode, 0) << locales[i].toStdString() << ::testing::PrintToString(update);
        for (const QString& file : QDir(out).entryList(QDir::Files))
            written[i].insert(file, readText(out + QLatin1Char('/') + file));
        const ProgramRun info = runKestruneWithEnvironment(QStringList {"info"} + packages, dir.path(), environment);
        EXPECT_EQ(info.exitCode, 0) << locales[i].toStdString() << ::testing::PrintToString(info);
        described[i] = info.out;
    }
    ASSERT_EQ(written[0].size(), packages.size());
    EXPECT_EQ(written[1].keys(), written[0].keys());
    for (auto it = written[0].cbegin(); it != written[0].cend(); ++it) {
        // The package holds fractional values, so a decimal comma would show.
        EXPECT_TRUE(it.value().contains(QStringLiteral("<constantValueFloat v=\"0.25\"/>"))) << it.key().toStdString();
        EXPECT_EQ(written[1].value(it.key()), it.value()) << it.key().toStdString();
    }
    EXPECT_FALSE(described[0].isEmpty());
    EXPECT_EQ(described[1], described[0]);
}
