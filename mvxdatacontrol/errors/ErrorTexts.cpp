/*
 * Escapes text for the two places it is shown, rich-text messages and log lines.
 */
#include "mvxdatacontrol/errors/ErrorTexts.h"

namespace Ptv::MVXDataControl::Errors {

QString escapeForMessage(const QString& text)
{
    return text.toHtmlEscaped();
}

QString escapeForMessage(const std::string& utf8)
{
    return QString::fromStdString(utf8).toHtmlEscaped();
}

QString toLogLine(const QString& text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\n')
            line += QLatin1String("\\n");
        else if (unit == u'\r')
            line += QLatin1String("\\r");
        else if (unit == u'\t')
            line += QLatin1String("\\t");
        else if (unit < 0x20 || unit == 0x7f || unit == 0x85 || unit == 0x2028 || unit == 0x2029)
            line += QStringLiteral("\\x%1").arg(unsigned(unit), unit > 0xff ? 4 : 2, 16, QLatin1Char('0'));
        else
            line += c;
    }
    return line;
}

} // namespace Ptv::MVXDataControl::Errors
