/*
 * Ties two pieces of process-wide state to the lifetime of test objects. A LogCapture registers a
 * delegate that appends each message it is handed to a list, and its readers copy that list under
 * the mutex the delegate writes under. A PrivateHome notes the environment first, then overwrites
 * it, and puts the noted values back when it is destroyed.
 */
#include "CoreTestSupport.h"

#include <QMutex>
#include <QSettings>

namespace CoreTest {

class LogCapture::Delegate : public Ptv::Core::Log::AbstractDelegate
{
public:
    void log(int level, const QString& category, const QString& text) override
    {
        QMutexLocker locker(&mutex);
        captured.append({level, category, text});
    }

    mutable QMutex mutex;
    QList<LogLine> captured;
};

LogCapture::LogCapture()
    : delegate(QSharedPointer<Delegate>::create())
{
    Ptv::Core::Log::pushDelegate(delegate);
}

LogCapture::~LogCapture()
{
    Ptv::Core::Log::removeDelegate(delegate);
}

QList<LogLine> LogCapture::lines() const
{
    // The locker outlives the copy made for the return value, so callers iterate over their own
    // list without holding the mutex.
    QMutexLocker locker(&delegate->mutex);
    return delegate->captured;
}

QStringList LogCapture::texts(const QString& category) const
{
    QStringList result;
    for (const LogLine& line : lines()) {
        if (line.category == category)
            result.append(line.text);
    }
    return result;
}

namespace {
const char* const homeVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                     "XDG_DOCUMENTS_DIR", "XDG_STATE_HOME"};
}

PrivateHome::PrivateHome()
{
    // Must run before the first qputenv below. Absent variables are listed apart, because putting
    // one back as an empty string would leave it set.
    for (const char* name : homeVariables) {
        if (qEnvironmentVariableIsSet(name))
            saved.append({name, qgetenv(name)});
        else
            unset.append(name);
    }
    qputenv("HOME", dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (dir.path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (dir.path() + "/.cache").toLocal8Bit());
    qputenv("XDG_STATE_HOME", (dir.path() + "/.local/state").toLocal8Bit());
    qunsetenv("XDG_DOCUMENTS_DIR");
    // QSettings keeps the user folder it found first for the whole process.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path() + "/.config");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path() + "/.config");
}

PrivateHome::~PrivateHome()
{
    for (const auto& entry : saved)
        qputenv(entry.first.constData(), entry.second);
    for (const QByteArray& name : unset)
        qunsetenv(name.constData());
}

} // namespace CoreTest
