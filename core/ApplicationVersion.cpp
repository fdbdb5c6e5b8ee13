/*
 * One process-wide object holds the version in public fields: the constructor fills in the build
 * date, init sets the numbers and the commit, and the rendering methods read them. toHtmlString is
 * static and works from its arguments instead, sharing only the date parser.
 */
#include "core/ApplicationVersion.h"

#include <QCoreApplication>
#include <QLocale>

#include "core/Log.h"

namespace Ptv::Core {

// __DATE__ is the day this source file was compiled, so a build that does not recompile it keeps
// the earlier date.
ApplicationVersion::ApplicationVersion()
    : buildDate(parseBuildDate(QStringLiteral(__DATE__)))
{
}

ApplicationVersion& ApplicationVersion::instance()
{
    static ApplicationVersion version;
    return version;
}

void ApplicationVersion::init(int majorNumber, int minorNumber, int patchNumber, int buildNumber,
                              const QString& commitText)
{
    major = majorNumber;
    minor = minorNumber;
    patch = patchNumber;
    build = buildNumber;
    commit = commitText;
}

QString ApplicationVersion::toString() const
{
    QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
    if (!label.isEmpty())
        text += QLatin1Char('-') + label;
    return text;
}

// The fresh object gets the same compiled-in date, so an untouched date does not count as set.
// Calling init with zeros and an empty commit also leaves the version unset.
bool ApplicationVersion::isSet() const
{
    const ApplicationVersion fresh;
    return label != fresh.label || major != fresh.major || minor != fresh.minor || patch != fresh.patch
        || build != fresh.build || commit != fresh.commit || buildDate != fresh.buildDate;
}

QString ApplicationVersion::applicationName()
{
    return QCoreApplication::applicationName();
}

QString ApplicationVersion::organizationName()
{
    return QCoreApplication::organizationName();
}

QString ApplicationVersion::toHtmlString(int majorNumber, int minorNumber, int patchNumber,
                                         const QByteArray& labelText, int buildNumber, const QString& commitText,
                                         const QString& buildDateText)
{
    QString html = QStringLiteral("<strong>%1.%2.%3</strong>").arg(majorNumber).arg(minorNumber).arg(patchNumber);
    if (!labelText.isEmpty())
        html += QStringLiteral("<strong>-%1</strong>").arg(QString::fromUtf8(labelText));
    // Build 0 stands for no build number and is left out, as in versionLine.
    if (buildNumber != 0)
        html += QStringLiteral(" build %1").arg(buildNumber);
    if (!commitText.isEmpty())
        html += QStringLiteral(" commit 0x%1").arg(commitText);
    if (!buildDateText.isEmpty()) {
        // The date format is itself translatable, so a translation can change the order of day and
        // month; reading the date stays independent of the language.
        const QString format = QCoreApplication::translate("App::Core::ApplicationVersion", "MM/dd/yyyy");
        html += QStringLiteral(" (%1)").arg(parseBuildDate(buildDateText).toString(format));
    }
    return html;
}

QString ApplicationVersion::versionLine() const
{
    QString line = QStringLiteral("Version %1").arg(toString());
    if (build != 0)
        line += QStringLiteral(" build %1").arg(build);
    if (!commit.isEmpty())
        line += QStringLiteral(" commit 0x%1").arg(commit);
    if (buildDate.isValid())
        line += QStringLiteral(" (%1)").arg(buildDate.toString(QStringLiteral("yyyy-MM-dd")));
    return line;
}

void ApplicationVersion::logVersion() const
{
    Log::info(QStringLiteral("ApplicationVersion"), versionLine());
}

QDate ApplicationVersion::parseBuildDate(const QString& text)
{
    // The preprocessor pads a day below 10 with a second space; simplified() turns "Oct  3 2025"
    // into "Oct 3 2025", which the format matches. The C locale supplies the English month names.
    return QLocale(QLocale::C).toDate(text.simplified(), QStringLiteral("MMM d yyyy"));
}

} // namespace Ptv::Core
