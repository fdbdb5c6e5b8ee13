// End-to-end runs on a package whose bitmap node reads a linked image that
// is a FIFO or a device: every command finishes and treats it as a missing
// file, and the command that needs the file's bytes says why it cannot have
// them.
#include "EditTestSupport.h"

#include <QFile>
#include <QImage>
#include <QMap>
#include <QRegularExpression>

#include <functional>
#include <memory>

#include <sys/stat.h>

using namespace EditTest;

namespace {

// The noise graph with a bitmap node reading the package's resource
// "wood", whose file is "wood.png" beside the package.
QString linkedPackageXml()
{
    Graph graph = noiseGraph();
    graph.nodes += filterNodeXml(300, 310, QStringLiteral("bitmap"), {}, QPointF(-400, 0),
                                 QStringLiteral("<parameter><name v=\"bitmapresourcepath\"/><paramValue>"
                                                "<constantValueString v=\"pkg:///wood?dependency=5\"/>"
                                                "</paramValue></parameter>"));
    return packageXml(QStringLiteral("linked"),
                      graphXml(graph) +
                          QStringLiteral("<resource><identifier v=\"wood\"/><uid v=\"400\"/><type v=\"bitmap\"/>"
                                         "<format v=\"PNG\"/><filepath v=\"wood.png\"/></resource>"),
                      QStringLiteral("<dependency><filename v=\"?himself\"/><uid v=\"5\"/><type v=\"package\"/>"
                                     "<fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>"));
}

// What a command did in one folder: its run with the folder's path taken
// out of its messages, and the files it wrote.
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
    QMap<QString, QString> written;
};

// The package text without what differs from one run to the next: the
// random file uid of a new package and the uids made while the program
// ran (dependencies, new nodes), which follow the clock.
QString withoutRunUids(QString text)
{
    static const QRegularExpression fileUid(QStringLiteral("<fileUID v=\"\\{[^\"]*\\}\"/>"));
    static const QRegularExpression madeUid(QStringLiteral("[0-9]{9,}"));
    return text.replace(fileUid, QString()).replace(madeUid, QStringLiteral("<uid>"));
}

class EditLinkedFiles : public ::testing::Test
{
protected:
    // A folder with the package, an image to connect, and "wood.png" made
    // by `makeWood` (nothing for a missing file).
    std::unique_ptr<EditFolder> folderWith(const std::function<bool(const QString&)>& makeWood)
    {
        auto folder = std::make_unique<EditFolder>();
        EXPECT_TRUE(folder->write(QStringLiteral("linked.mvx"), linkedPackageXml()));
        QImage colour(4, 2, QImage::Format_RGBA8888);
        colour.fill(Qt::red);
        EXPECT_TRUE(colour.save(folder->path(QStringLiteral("colour.png"))));
        EXPECT_TRUE(makeWood(folder->path(QStringLiteral("wood.png"))));
        return folder;
    }

    // Runs the command (given up after a minute: a run that blocks fails)
    // and gathers what it wrote below "out".
    static Outcome outcomeOf(const EditFolder& folder, QStringList arguments)
    {
        arguments << QStringLiteral("--output-path") << QStringLiteral("out");
        const AppTest::ProgramRun run = AppTest::runKestruneWithin(arguments, folder.path(QString()), 60);
        Outcome outcome;
        outcome.exitCode = run.exitCode;
        outcome.out = QString(run.out).replace(folder.path(QString()), QStringLiteral("<folder>"));
        outcome.err = QString(run.err).replace(folder.path(QString()), QStringLiteral("<folder>"));
        for (const QString& file : AppTest::filesBelow(folder.path(QStringLiteral("out"))))
            outcome.written.insert(file, withoutRunUids(QString::fromUtf8(folder.bytes(QStringLiteral("out/") + file))));
        return outcome;
    }
};

const QList<QStringList> everyCommand = {
    {QStringLiteral("edit"), QStringLiteral("linked.mvx")},
    {QStringLiteral("edit"), QStringLiteral("linked.mvx"), QStringLiteral("--connect-image"),
     QStringLiteral("img@path@colour.png")},
    {QStringLiteral("instantiate"), QStringLiteral("linked.mvx")},
    {QStringLiteral("update"), QStringLiteral("linked.mvx")},
    {QStringLiteral("info"), QStringLiteral("linked.mvx")},
    {QStringLiteral("export"), QStringLiteral("linked.mvx")},
};

} // namespace

TEST_F(EditLinkedFiles, AFifoOrADeviceIsTakenForAMissingFile)
{
    struct Case
    {
        const char* name;
        std::function<bool(const QString&)> makeWood;
    };
    const Case cases[] = {
        {"FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"endless device", [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
        {"empty device", [](const QString& path) { return QFile::link(QStringLiteral("/dev/null"), path); }},
    };
    for (const QStringList& command : everyCommand) {
        SCOPED_TRACE(command.join(QLatin1Char(' ')).toStdString());
        const std::unique_ptr<EditFolder> missing = folderWith([](const QString&) { return true; });
        const Outcome expected = outcomeOf(*missing, command);
        ASSERT_NE(expected.exitCode, -1) << expected.err.toStdString();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::unique_ptr<EditFolder> folder = folderWith(c.makeWood);
            const Outcome outcome = outcomeOf(*folder, command);
            EXPECT_EQ(outcome.exitCode, expected.exitCode) << outcome.err.toStdString();
            EXPECT_EQ(outcome.out, expected.out);
            EXPECT_EQ(outcome.written, expected.written);
            // Export needs the file's bytes: it names what is wrong with
            // the file; every other command says what it says of a
            // missing file.
            if (command.front() == QLatin1String("export")) {
                EXPECT_TRUE(outcome.err.contains(QStringLiteral("<folder>/wood.png is not a regular file")))
                    << outcome.err.toStdString();
            } else {
                EXPECT_EQ(outcome.err, expected.err);
            }
        }
    }
}
