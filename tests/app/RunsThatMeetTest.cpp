// Runs that meet never wait for each other for ever, whatever the order in
// which their starts and saves interleave. Each schedule pauses runs of the
// program at chosen points (a run stops itself right after it opened a file
// for reading) so that one interleaving happens every time, and bounds its
// waits: a run that waits for ever fails the test instead of hanging it.
#include "RunSchedule.h"
#include "edit/EditTestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include <cstdint>
#include <vector>

using namespace AppTest;

namespace {

// The number of the file at the path (0 when there is none).
std::uint64_t fileNumberOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? std::uint64_t(status.st_ino) : 0;
}

// Gives the file at the path a number past the other file's, as a save
// does (a new file with its bytes put at its name), unless it has one
// already. A file system that gives numbers back may give a new file a
// lower one, but the files made and kept meanwhile use the free numbers
// up, so that one comes past the other's within a bounded number of tries.
// False when none did.
bool renumberPast(const QString& path, const QString& other)
{
    const std::uint64_t past = fileNumberOf(other);
    if (fileNumberOf(path) > past)
        return true;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    QStringList made;
    bool renumbered = false;
    for (int attempt = 0; attempt < 10000 && !renumbered; ++attempt) {
        const QString candidate = QStringLiteral("%1.renumbered-%2").arg(path).arg(attempt);
        QFile file(candidate);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            break;
        file.close();
        if (fileNumberOf(candidate) > past)
            renumbered = ::rename(QFile::encodeName(candidate).constData(), QFile::encodeName(path).constData()) == 0;
        else
            made.append(candidate);
    }
    for (const QString& candidate : made)
        QFile::remove(candidate);
    return renumbered;
}

} // namespace

// Two in-place edits of x.mvx and y.mvx, each removing its own preset. The
// first edit has looked at both files and stops before it locks the one of
// the lower number; an in-place save of that file (another run) gives it a
// new number, and one past the other's (where the save's is not, the test
// saves it once more so); the second edit, which sees them in the other
// order, stops before it locks that file too. Resumed, runs that took
// their locks in the order of the numbers they read would each hold one
// file and wait for the other for ever. Both end, each with its edit in
// both files.
TEST(RunsThatMeet, InPlaceEditsOfFilesThatASaveRenumberedBothEnd)
{
    EditTest::EditFolder folder;
    ASSERT_TRUE(folder.write("x.mvx", EditTest::noisePackageXml()));
    ASSERT_TRUE(folder.write("y.mvx", EditTest::noisePackageXml()));
    const bool xFirst = fileNumberOf(folder.path("x.mvx")) < fileNumberOf(folder.path("y.mvx"));
    const QString lower = xFirst ? QStringLiteral("x.mvx") : QStringLiteral("y.mvx");
    const QString higher = xFirst ? QStringLiteral("y.mvx") : QStringLiteral("x.mvx");
    const StopPoint beforeLower{QFileInfo(folder.path(lower)).canonicalFilePath(), 1};
    const QStringList inPlace{"--output-path", ".", "--output-name", "{inputName}"};

    RunSchedule schedule(folder.path(""));
    bool renumbered = false;
    using Kind = RunSchedule::Step::Kind;
    const std::vector<RunSchedule::Step> steps{
        {Kind::Start, 0, QStringList{"edit", "x.mvx", "y.mvx", "--remove-preset", "Plain"} + inPlace, beforeLower},
        {Kind::Settle, 0},
        {Kind::Do, 0, {}, {}, [&] {
             schedule.runToEnd(QStringList{"update", lower} + inPlace);
             renumbered = renumberPast(folder.path(lower), folder.path(higher));
         }},
        {Kind::Start, 1, QStringList{"edit", "x.mvx", "y.mvx", "--remove-preset", "Empty"} + inPlace, beforeLower},
        {Kind::Settle, 1},
        {Kind::Resume, 0},
        {Kind::Settle, 0},
        {Kind::Resume, 1},
    };
    const RunSchedule::Played played = schedule.play(steps);

    ASSERT_EQ(played.settled.size(), 3u);
    EXPECT_EQ(played.settled[0], RunSchedule::State::Stopped) << "the first edit did not stop before its lock";
    ASSERT_TRUE(renumbered) << "nothing gave " << lower.toStdString() << " a number past " << higher.toStdString();
    ASSERT_EQ(played.runs.size(), 2u);
    for (const ProgramRun& run : played.runs)
        EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    for (const char* name : {"x.mvx", "y.mvx"}) {
        const QStringList labels =
            EditTest::presetLabels(EditTest::graphElement(EditTest::readDocument(folder.path(name)), QStringLiteral("noise")));
        EXPECT_FALSE(labels.contains(QStringLiteral("Plain"))) << name << ": " << labels.join(", ").toStdString();
        EXPECT_FALSE(labels.contains(QStringLiteral("Empty"))) << name << ": " << labels.join(", ").toStdString();
        EXPECT_TRUE(labels.contains(QStringLiteral("Soft"))) << name << ": " << labels.join(", ").toStdString();
        EXPECT_FALSE(folder.exists(QStringLiteral(".%1.lock").arg(name))) << name;
    }
}
