#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace Ptv::Core {

/// The version of the running program (numbers, optional label, build
/// number, commit text, build date) and the application and organisation
/// names given to Qt, with plain, HTML and log-line renderings.
class ApplicationVersion
{
public:
    /// A version with the defaults: 0.0.0, no label, build 0, no commit, the
    /// compiler's build date.
    ApplicationVersion();

    /// The process-wide version, created on first call.
    static ApplicationVersion& instance();

    /// Sets the numbers, the build and the commit; label and date stay.
    void init(int majorNumber, int minorNumber, int patchNumber, int buildNumber, const QString& commitText);

    /// "major.minor.patch", followed by "-label" when there is a label.
    QString toString() const;
    /// True when any field differs from a freshly constructed version.
    bool isSet() const;

    static QString applicationName();
    static QString organizationName();

    /// The HTML rendering of the given version parts.
    static QString toHtmlString(int majorNumber, int minorNumber, int patchNumber, const QByteArray& labelText,
                                int buildNumber, const QString& commitText, const QString& buildDateText);

    /// "Version ..." with build, commit and date when known.
    QString versionLine() const;
    /// Logs the version line as information under "ApplicationVersion".
    void logVersion() const;

    /// Reads a date written like the preprocessor's build date ("Oct  3 2025"),
    /// whatever the user's locale; an invalid date when it does not parse.
    static QDate parseBuildDate(const QString& text);

    QString label;
    int major = 0;
    int minor = 0;
    int patch = 0;
    int build = 0;
    QString commit;
    QDate buildDate;
};

} // namespace Ptv::Core
