// End-to-end runs of `kestrune update` on packages with MDL graphs (the
// package files of tests/mdldata/packages).
#include "AppTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace AppTest;

namespace {

// Runs the update command on copies of package files in a temporary folder and judges the exit
// code, the error text and the file written. Each input comes from the shared data folder through
// mdlPackage, is placed in the fixture's folder by copy, and is then named to the program by its
// relative path. Accepted inputs are compared as text after comparable has stripped what may
// differ between two equal documents. Refused inputs must give their expected message and leave no
// output folder.
QString mdlPackage(const QString& file)
{
    return QDir::cleanPath(QDir(TestSupport::corpusDir()).filePath(QStringLiteral("../mdldata/packages/") + file));
}

/// The document without its declaration, its version stamps and the blank
/// text between elements.
QString comparable(const QString& text)
{
    // Only blank runs that fill the whole gap between two tags match, so "<a>  <b/> </a>" becomes
    // "<a><b/></a>" while spaces inside text such as "<s>x y</s>" still count. An element holding
    // nothing but blanks compares equal to an empty one.
    static const QRegularExpression between(QStringLiteral(">\\s+<"));
    static const QRegularExpression versions(QStringLiteral("<(formatVersion|updaterVersion) v=\"[^\"]*\"/>"));
    QString result = text;
    // The text must start with an XML declaration: the cut runs through the end of its "?>", the 2
    // being the length of that mark.
    result.remove(0, result.indexOf(QLatin1String("?>")) + 2);
    result.replace(between, QStringLiteral("><"));
    result.remove(versions);
    return result.trimmed();
}

// GoogleTest builds a new fixture for each test, so every test starts in an empty folder that
// QTemporaryDir removes afterwards.
class MDLGraphUpdate : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }
    /// Copies the package file into the working folder.
    void copy(const QString& file) const
    {
        // QFile::copy does not overwrite, so a file can be copied once per test. A failed
        // assertion here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(QFile::copy(mdlPackage(file), path(file))) << file.toStdString();
    }
    ProgramRun run(const QStringList& arguments) const { return runKestrune(arguments, dir.path()); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(MDLGraphUpdate, WritesMDLGraphsBackElementForElement)
{
    for (const QString& file : {QStringLiteral("001-every-kind.mvx"), QStringLiteral("002-model-graph.mvx")}) {
        copy(file);
        const ProgramRun result = run({"update", file, "--output-path", "out", "--output-name", "{inputName}"});
        ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
        const QString written = readText(path(QStringLiteral("out/") + file));
        // Checked before the comparison, since two empty texts would compare equal.
        ASSERT_FALSE(written.isEmpty()) << file.toStdString();
        // The input is its own expected result here: 001-every-kind.mvx must come back as
        // out/001-every-kind.mvx with the same elements in the same order.
        EXPECT_EQ(comparable(written), comparable(readText(mdlPackage(file)))) << file.toStdString();
    }
}

TEST_F(MDLGraphUpdate, WritesMembersInTheirOrderAndLeavesDefaultsOut)
{
    // Members read in any order come out in the writer's; optional members
    // spelled out at their defaults are left out; "nodes" and
    // "mdl_node_implementation" are written even when empty of content.
    for (const QString& file :
         {QStringLiteral("003-members-in-any-order.mvx"), QStringLiteral("004-defaults-spelled-out.mvx")}) {
        copy(file);
        const ProgramRun result = run({"update", file, "--output-path", "out", "--output-name", "{inputName}"});
        ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
        const QString written = readText(path(QStringLiteral("out/") + file));
        ASSERT_FALSE(written.isEmpty()) << file.toStdString();
        // The expected text is a separate file of the same name under written/, because the output
        // is meant to differ from the input.
        EXPECT_EQ(comparable(written), comparable(readText(mdlPackage(QStringLiteral("written/") + file))))
            << file.toStdString();
    }
}

TEST_F(MDLGraphUpdate, AFileTheReaderRefusesIsNotLoaded)
{
    const struct
    {
        const char* file;
        // Matched with contains, so a fixed part of the message is enough; "invalid member " stops
        // before whatever follows it.
        const char* error;
    } cases[] = {
        {"101-graph-without-nodes.mvx", "Reading Xml Error: invalid member "},
        {"102-node-without-implementation.mvx", "Reading Xml Error: invalid member "},
        {"103-parameter-without-value.mvx", "Reading Xml Error: invalid member "},
        {"104-operand-without-type.mvx", "Reading Xml Error: invalid member "},
        {"105-annotation-without-operands.mvx", "Reading Xml Error: invalid member "},
        {"106-input-without-nodeuid.mvx", "Reading Xml Error: invalid member "},
        {"107-custom-implementation-without-definition-id.mvx", "Reading Xml Error: invalid member "},
        {"108-two-kinds-in-implementation.mvx", "Reading Xml Error: Invalid End Element"},
        {"109-flag-without-v.mvx", "Reading Xml Error: Attribute 'v' not found"},
        {"110-flag-as-word.mvx", "Reading Xml Error: Invalid value 'true'"},
    };
    for (const auto& entry : cases) {
        const QString file = QString::fromUtf8(entry.file);
        copy(file);
        const ProgramRun result = run({"update", file, "--output-path", "out"});
        EXPECT_EQ(result.exitCode, 1) << ::testing::PrintToString(result);
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(entry.error))) << ::testing::PrintToString(result);
        // The program is given a relative name but must report the absolute path, and the line
        // break pins the path's end.
        EXPECT_TRUE(result.err.contains(QStringLiteral("Cannot load: ") + path(file) + QLatin1Char('\n')))
            << ::testing::PrintToString(result);
        // All entries share one working folder, so an "out" made by one entry would fail the later
        // ones as well.
        EXPECT_FALSE(QFileInfo::exists(path("out"))) << entry.file;
    }
}
