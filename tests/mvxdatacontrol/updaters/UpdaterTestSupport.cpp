/*
 * Builds the inputs of updater tests, runs an updater on them and turns its results into plain
 * texts and lists that a test can compare. An update works on a byte array in memory, and its
 * report and progress are collected beside the text it leaves. The log recorder, the installation
 * folder and the fixed uids change state shared by the whole process, so each takes effect in its
 * constructor and is undone when it is destroyed. They belong in a scope around the code under
 * test.
 */
#include "UpdaterTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include "core/ApplicationSettingsDefaultDelegate.h"
#include "core/ScopedPushLogDelegate.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/updaters/UpdaterDocument.h"

#include <gtest/gtest.h>

namespace UpdaterTest {

UpdateOutcome runUpdater(const Ptv::Core::Extensions::IDataFormatUpdater& updater, const QByteArray& text,
                         bool withReport)
{
    UpdateOutcome result;
    // The buffer writes straight into this copy, so the caller's text stays as it was, and an
    // updater that writes nothing leaves the input as the result.
    QByteArray data = text;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadWrite);
    if (withReport)
        result.report = QSharedPointer<Ptv::Core::Msg>::create();
    ProgressRecorder progress;
    // Without a report the updater gets a null pointer, which lets a test cover that case too.
    result.ok = updater.update(&buffer, result.report, &progress);
    buffer.close();
    result.text = data;
    result.progress = progress.values;
    return result;
}

// The version goes into both version elements. Members and version are inserted as they are, so
// the caller must pass well-formed, escaped XML.
QByteArray oldPackage(const QByteArray& members, const QByteArray& version)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package>\n  <identifier v=\"p\"/>\n  <formatVersion v=\""
        + version + "\"/>\n  <updaterVersion v=\"" + version + "\"/>\n" + members + "\n</package>\n";
}

QByteArray oldContentPackage(const QByteArray& elements, const QByteArray& version)
{
    return oldPackage("  <content>" + elements + "</content>", version);
}

// Passes the text through UpdaterDocument, so an expected text may be laid out freely. A text that
// does not parse fails the test without stopping it.
QByteArray rewritten(const QByteArray& text)
{
    Ptv::MVXDataControl::UpdaterDocument document;
    EXPECT_TRUE(document.setContent(text));
    return document.toByteArray(1);
}

QByteArray legacyBase64(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Must come before the writing: the version decides how Qt types are laid out in the stream.
    stream.setVersion(19);
    write(stream);
    return bytes.toBase64();
}

namespace {

// Lists the descendants depth first, each message before its children. The message passed in is
// not listed itself, so a report's direct children start without indentation and their children
// with two blanks.
void appendLines(const QSharedPointer<Ptv::Core::Msg>& message, int depth, QStringList& out)
{
    for (const auto& child : message->children()) {
        out.append(QString(depth * 2, QLatin1Char(' ')) + QString::number(child->type()) + QLatin1Char(' ')
                   + child->text());
        appendLines(child, depth + 1, out);
    }
}

} // namespace

QStringList reportLines(const QSharedPointer<Ptv::Core::Msg>& report)
{
    QStringList out;
    if (report)
        appendLines(report, 0, out);
    return out;
}

QStringList valuesOf(const QByteArray& text, const QString& element)
{
    QStringList result;
    QXmlStreamReader reader(text);
    // `atEnd` is also true after a parse error, so a malformed text yields the values found up to
    // there. An element without a `v` adds an empty string.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            result.append(reader.attributes().value(QStringLiteral("v")).toString());
    }
    return result;
}

struct UpdaterLogRecorder::Delegate : Ptv::Core::Log::AbstractDelegate
{
    void log(int level, const QString& category, const QString& text) override
    {
        entries.append(Entry {level, category, text});
    }
    QList<Entry> entries;
};

UpdaterLogRecorder::UpdaterLogRecorder()
    : m_delegate(QSharedPointer<Delegate>::create())
    , m_scope(std::make_unique<Ptv::Core::Log::ScopedPushLogDelegate>(m_delegate))
{
}

// Defined here, where ScopedPushLogDelegate is complete; the header only declares it, and the
// unique_ptr needs the full type to delete it. Members go in reverse order, so the scope ends
// before the recorder gives up its delegate.
UpdaterLogRecorder::~UpdaterLogRecorder() = default;

QStringList UpdaterLogRecorder::errors() const
{
    QStringList result;
    for (const auto& [level, category, text] : m_delegate->entries) {
        // Level 2 is the one counted as an error; entries of other levels are recorded but left
        // out.
        if (level == 2)
            result.append(category + QStringLiteral(": ") + text);
    }
    return result;
}

namespace {

class InstallDelegate : public Ptv::Core::ApplicationSettingsDefaultDelegate
{
public:
    explicit InstallDelegate(QString path)
        : m_path(std::move(path))
    {
    }
    QDir getApplicationInstallDir() override { return QDir(m_path); }

private:
    QString m_path;
};

} // namespace

// The current delegate is saved before it is replaced. Nested folders must therefore end in
// reverse order, or an outer delegate would be restored too early.
InstallFolder::InstallFolder()
    : m_saved(Ptv::Core::ApplicationSettings::instance().delegate())
{
    QDir(m_dir.path()).mkpath(QStringLiteral("resources"));
    Ptv::Core::ApplicationSettings::instance().setDelegate(QSharedPointer<InstallDelegate>::create(m_dir.path()));
}

InstallFolder::~InstallFolder()
{
    Ptv::Core::ApplicationSettings::instance().setDelegate(m_saved);
}

QString InstallFolder::resources() const
{
    return QDir(m_dir.path()).absoluteFilePath(QStringLiteral("resources"));
}

void InstallFolder::addResource(const QString& relativePath) const
{
    const QString path = QDir(resources()).absoluteFilePath(relativePath);
    // The path may name subfolders, which are created first, since opening a file does not create
    // them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

FixedUids::FixedUids(qint64 seconds)
    : m_seconds(seconds)
{
    // The clock captures the number by value, so it does not depend on this object.
    Ptv::MVXData::UidGenerator::setClock([seconds] { return seconds; });
    Ptv::MVXData::UidGenerator::resetCounter();
    // resetCounter leaves the counter one past its start value: the first
    // draw then uses the start value plus one.
}

FixedUids::~FixedUids()
{
    Ptv::MVXData::UidGenerator::setClock({});
}

quint32 FixedUids::first() const
{
    // With the default of 1000 seconds the first uid is CounterStart + 1001. The sum is unsigned
    // 32-bit and wraps around.
    return quint32(m_seconds) + Ptv::MVXData::UidGenerator::CounterStart + 1;
}

} // namespace UpdaterTest
