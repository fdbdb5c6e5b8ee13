// Helpers of the format updater tests: running an updater on a text,
// package texts of old formats, Qt 5.13 data streams, log records, an
// installation folder, fixed uids.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <tuple>
#include <vector>

#include "core/ApplicationSettings.h"
#include "core/LogDelegate.h"
#include "core/Msg.h"
#include "core/ProgressCB.h"
#include "mvxdatacontrol/io/IDataFormatUpdater.h"

#include <ostream>

namespace Ptv::Core::Log {
class ScopedPushLogDelegate;
}

// Readable Qt strings in test failure messages (the same as the archive
// tests' helper).
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}

namespace UpdaterTest {

struct ProgressRecorder : Ptv::Core::ProgressCB
{
    void setProgress(float fraction) override { values.push_back(fraction); }
    std::vector<float> values;
};

/// The outcome of one update.
struct UpdateOutcome
{
    bool ok = false;
    QByteArray text;
    QSharedPointer<Ptv::Core::Msg> report;
    std::vector<float> progress;
};

/// Runs the updater on an in-memory buffer holding the text, with a report
/// (unless told otherwise) and a recording progress.
UpdateOutcome runUpdater(const Ptv::Core::Extensions::IDataFormatUpdater& updater, const QByteArray& text,
                         bool withReport = true);

/// A package file text: the header of an old version, then the members.
QByteArray oldPackage(const QByteArray& members, const QByteArray& version = "1.1.0.7049");
/// A package file whose content holds the elements.
QByteArray oldContentPackage(const QByteArray& elements, const QByteArray& version = "1.1.0.7049");

/// The text as the updaters write it back (one-space indentation).
QByteArray rewritten(const QByteArray& text);

/// The bytes a writer puts into a data stream of version 19 (the Qt 5.13
/// layout), in Base64.
QByteArray legacyBase64(const std::function<void(QDataStream&)>& write);

/// The report as lines "<type> <text>", children indented by two blanks.
QStringList reportLines(const QSharedPointer<Ptv::Core::Msg>& report);

/// The "v" values of every element of that name in the text, in order.
QStringList valuesOf(const QByteArray& text, const QString& element);

/// Records the log while it lives.
class UpdaterLogRecorder
{
public:
    using Entry = std::tuple<int, QString, QString>;
    UpdaterLogRecorder();
    ~UpdaterLogRecorder();
    /// "<category>: <text>" of the errors logged.
    QStringList errors() const;

private:
    struct Delegate;
    QSharedPointer<Delegate> m_delegate;
    std::unique_ptr<Ptv::Core::Log::ScopedPushLogDelegate> m_scope;
};

/// An installation folder with a "resources" folder while it lives; the
/// application settings find their resources there.
class InstallFolder
{
public:
    InstallFolder();
    ~InstallFolder();
    QString resources() const;
    /// Creates an empty file below the resources folder.
    void addResource(const QString& relativePath) const;

private:
    QTemporaryDir m_dir;
    QSharedPointer<Ptv::Core::ApplicationSettings::IDelegate> m_saved;
};

/// The uid generator at a fixed time and at its start counter while it
/// lives: the n-th uid drawn (from 0) is `first() + n` when nothing is in
/// use.
class FixedUids
{
public:
    explicit FixedUids(qint64 seconds = 1000);
    ~FixedUids();
    quint32 first() const;

private:
    qint64 m_seconds;
};

} // namespace UpdaterTest
