/*
 * Drives runDomUpdate over in-memory packages and checks the bytes, the report entries, the
 * progress values and the result. A test wraps a QByteArray in a QBuffer, passes a work step that
 * may edit the parsed document, and then compares that same array with the expected text. The
 * later tests run several updates on one buffer and compare document addresses to tell a reused
 * parse from a new one.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "core/Msg.h"
#include "core/ProgressCB.h"
#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/updaters/DomUpdate.h"
#include "mvxdatacontrol/updaters/UpdaterDocument.h"
#include "mvxdatacontrol/updaters/UpdaterElement.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXDataControl::UpdaterTools;
using Ptv::Core::Msg;

namespace {

// Keeps the fractions in the order they arrive, so a test can compare the whole sequence and
// notice a missing, repeated or extra call.
struct RecordingProgress : Ptv::Core::ProgressCB
{
    void setProgress(float fraction) override { values.push_back(fraction); }
    std::vector<float> values;
};

/// A device whose writes always fail once it has been reopened for writing.
class ReadOnlyBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;

protected:
    // A result of -1 is how a QIODevice signals a write error. Opening still succeeds, so the
    // failure shows up only when bytes are written.
    qint64 writeData(const char*, qint64) override { return -1; }
};

// The two-space indent is deliberate input: the writer indents by one space, so any rewrite shows
// in the bytes even when no element changed.
const QByteArray original = "<package>\n  <content/>\n</package>\n";

// The flag decides both whether the step edits the document and what it returns, so its claim
// matches what it did. Tests that need the two to differ use DocumentRecorder instead.
DomWorkStep renameContent(bool change)
{
    return [change](UpdaterDocument& document, const QSharedPointer<Msg>&) {
        if (change)
            document.documentElement().firstChildElement().setTagName(QStringLiteral("items"));
        return change;
    };
}

/// Renames the content element of the open buffer, with the summary
/// "Renamed" and no progress.
bool renameWithSummary(QBuffer& buffer, const QSharedPointer<Msg>& report)
{
    // The variant is left at the default of DomUpdateSettings.
    DomUpdateSettings settings;
    settings.summary = QStringLiteral("Renamed");
    return runDomUpdate(&buffer, report, nullptr, settings, renameContent(true));
}

} // namespace

// With variants B and C a step that returns false prevents the write: the two-space indent
// survives and the summary is not reported. The run still counts as a success and its progress
// still reaches 1.
TEST(DomUpdate, UnchangedDocumentIsNotRewritten)
{
    for (DomUpdateVariant variant : {DomUpdateVariant::B, DomUpdateVariant::C}) {
        QByteArray data = original;
        QBuffer buffer(&data);
        ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
        auto report = QSharedPointer<Msg>::create();
        RecordingProgress progress;
        DomUpdateSettings settings;
        settings.variant = variant;
        settings.summary = QStringLiteral("changed");
        EXPECT_TRUE(runDomUpdate(&buffer, report, &progress, settings, renameContent(false)));
        EXPECT_EQ(data, original);
        EXPECT_TRUE(report->children().isEmpty());
        EXPECT_EQ(progress.values, (std::vector<float> {0.0f, 0.2f, 1.0f}));
    }
}

TEST(DomUpdate, ChangedDocumentIsWrittenWithOneSpaceIndentAndSummary)
{
    QByteArray data = original;
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    auto report = QSharedPointer<Msg>::create();
    EXPECT_TRUE(renameWithSummary(buffer, report));
    // Comparing the whole array also covers the length: the text shrinks from 34 to 31 bytes, and
    // no tail of the longer original may remain.
    EXPECT_EQ(data, QByteArray("<package>\n <items/>\n</package>\n"));
    ASSERT_EQ(report->children().size(), 1);
    EXPECT_EQ(report->children().at(0)->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(report->children().at(0)->type(), int(Msg::AutoChange));
    // The caller gets the device back open, even after a run that wrote to it.
    EXPECT_TRUE(buffer.isOpen());
}

// The step reports no change, yet the indent goes from two spaces to one, which proves that
// variant A wrote the document anyway. The run also has to cope with a null report and null
// progress.
TEST(DomUpdate, VariantAAlwaysWrites)
{
    QByteArray data = original;
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    DomUpdateSettings settings;
    settings.variant = DomUpdateVariant::A;
    EXPECT_TRUE(runDomUpdate(&buffer, {}, nullptr, settings, renameContent(false)));
    EXPECT_EQ(data, QByteArray("<package>\n <content/>\n</package>\n"));
}

TEST(DomUpdate, XmlErrorTextsPerVariant)
{
    const QByteArray broken = "<package>\n<content>\n</package>";
    for (DomUpdateVariant variant : {DomUpdateVariant::A, DomUpdateVariant::C}) {
        QByteArray data = broken;
        QBuffer buffer(&data);
        ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
        auto report = QSharedPointer<Msg>::create();
        RecordingProgress progress;
        DomUpdateSettings settings;
        settings.variant = variant;
        EXPECT_FALSE(runDomUpdate(&buffer, report, &progress, settings, renameContent(true)));
        EXPECT_EQ(data, broken);
        EXPECT_EQ(progress.values, std::vector<float> {0.0f});
        ASSERT_EQ(report->children().size(), 1);
        const QString text = report->children().at(0)->text();
        EXPECT_EQ(report->children().at(0)->type(), int(Msg::Error));
        EXPECT_TRUE(text.startsWith(QStringLiteral("Xml error (line=3, column="))) << text.toStdString();
        // The variants differ by one space: C writes the colon straight after the bracket, A puts
        // a space before it.
        EXPECT_TRUE(text.contains(variant == DomUpdateVariant::C ? QStringLiteral("):\n") : QStringLiteral(") :\n")))
            << text.toStdString();
    }
}

// Zero bytes contain no root element, so they count as a parse error and not as an empty document
// to work on.
TEST(DomUpdate, EmptyDeviceFailsToParse)
{
    QByteArray data;
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    auto report = QSharedPointer<Msg>::create();
    EXPECT_FALSE(runDomUpdate(&buffer, report, nullptr, {}, renameContent(true)));
    ASSERT_EQ(report->children().size(), 1);
    EXPECT_TRUE(report->children().at(0)->text().startsWith(QStringLiteral("Xml error")));
}

// The summary is added before the write is attempted, so a failed write leaves both entries,
// summary first. A summary in the report is therefore no proof that the bytes were saved; the
// return value is.
TEST(DomUpdate, FailedWriteKeepsSummaryAndReportsIt)
{
    QByteArray data = original;
    ReadOnlyBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    auto report = QSharedPointer<Msg>::create();
    EXPECT_FALSE(renameWithSummary(buffer, report));
    ASSERT_EQ(report->children().size(), 2);
    EXPECT_EQ(report->children().at(0)->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(report->children().at(1)->text(), QStringLiteral("Failed to set device content"));
    EXPECT_EQ(report->children().at(1)->type(), int(Msg::Error));
}

TEST(DomUpdate, OnlyThePackageFileImporterIsRewritten)
{
    MVXImporter importer;
    EXPECT_TRUE(isPackageFileImporter(&importer));
    // Null is an accepted argument and simply gives false.
    EXPECT_FALSE(isPackageFileImporter(nullptr));
}

// --- One parsed document for consecutive updaters ----------------------------

namespace {

/// A work step that records the document it was given and the name of the
/// root's first child, and renames that child when told to.
struct DocumentRecorder
{
    // Only compared by address and not dereferenced after the step, because the document may be
    // gone by then.
    const UpdaterDocument* seen = nullptr;
    QString firstChild;

    // The rename and the returned flag are independent, so a step can change the document and deny
    // it. The returned function captures this recorder by pointer, so the recorder has to outlive
    // the update that runs it. An empty name means no rename.
    DomWorkStep step(const QString& rename, bool reportChange)
    {
        return [this, rename, reportChange](UpdaterDocument& document, const QSharedPointer<Msg>&) {
            seen = &document;
            // The element is a handle into the document: renaming through this local changes the
            // document itself. The name is recorded before the rename, so firstChild is what the
            // step was given.
            UpdaterElement child = document.documentElement().firstChildElement();
            firstChild = child.tagName();
            if (!rename.isEmpty())
                child.setTagName(rename);
            return reportChange;
        };
    }
};

} // namespace

// The first update writes its change, so document and bytes agree afterwards and the second update
// may take over the same document. Equal addresses show that it did.
TEST(DomUpdate, ConsecutiveUpdatesShareOneDocumentWhileTheBufferHoldsItsBytes)
{
    QByteArray data = original;
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    DocumentRecorder first;
    DocumentRecorder second;
    DocumentRecorder third;
    ASSERT_TRUE(runDomUpdate(&buffer, {}, nullptr, {}, first.step(QStringLiteral("items"), true)));
    ASSERT_TRUE(buffer.seek(0));
    ASSERT_TRUE(runDomUpdate(&buffer, {}, nullptr, {}, second.step({}, false)));
    EXPECT_EQ(second.seen, first.seen);
    EXPECT_EQ(second.firstChild, QStringLiteral("items"));

    // Bytes written by anyone else are parsed again.
    const QByteArray other = "<package><other/></package>";
    ASSERT_TRUE(buffer.seek(0));
    ASSERT_EQ(buffer.write(other), other.size());
    // Writing from position 0 overwrites in place and does not shorten a QBuffer. The new text has
    // 27 bytes and the old one 31, so without this cut four stale bytes would follow the new root
    // element.
    buffer.buffer().truncate(other.size());
    ASSERT_TRUE(buffer.seek(0));
    ASSERT_TRUE(runDomUpdate(&buffer, {}, nullptr, {}, third.step({}, false)));
    EXPECT_EQ(third.firstChild, QStringLiteral("other"));
}

// After the first run the document says "renamed" while the bytes still say "content". Handing
// that document on would leak an unreported edit into the next updater, so the next run has to
// start from the bytes and see "content" again.
TEST(DomUpdate, AStepThatChangesTheDocumentButSaysNotLeavesTheBytesToTheNext)
{
    QByteArray data = original;
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    DocumentRecorder quiet;
    DocumentRecorder next;
    ASSERT_TRUE(runDomUpdate(&buffer, {}, nullptr, {}, quiet.step(QStringLiteral("renamed"), false)));
    EXPECT_EQ(data, original);
    ASSERT_TRUE(buffer.seek(0));
    ASSERT_TRUE(runDomUpdate(&buffer, {}, nullptr, {}, next.step({}, false)));
    EXPECT_EQ(next.firstChild, QStringLiteral("content"));
}

TEST(DomUpdate, ReleasingTheSharedDocumentLeavesTheBytes)
{
    QByteArray data = original;
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    DocumentRecorder recorder;
    ASSERT_TRUE(runDomUpdate(&buffer, {}, nullptr, {}, recorder.step(QStringLiteral("items"), true)));
    // The shared document hangs on the buffer as a child QObject, so it is deleted with the buffer
    // at the latest.
    EXPECT_FALSE(buffer.children().isEmpty());
    releaseSharedDocument(&buffer);
    EXPECT_TRUE(buffer.children().isEmpty());
    EXPECT_EQ(data, QByteArray("<package>\n <items/>\n</package>\n"));
    // Null is accepted and does nothing that the test could notice.
    releaseSharedDocument(nullptr);
}
