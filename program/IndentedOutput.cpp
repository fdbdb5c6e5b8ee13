#include "program/IndentedOutput.h"

#include "program/HelpText.h"

#include <algorithm>
#include <iostream>

namespace Ptv::Program {

QString htmlEscaped(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    escaped.replace(QLatin1Char('/'), QStringLiteral("&frasl;"));
    return escaped;
}

IndentedOutput::IndentedOutput()
    : m_unit("  ")
{
}

void IndentedOutput::printLines(const QString& text)
{
    for (const QString& part : text.split(QLatin1Char('\n'), Qt::KeepEmptyParts)) {
        printIndent();
        const std::string bytes = part.toStdString();
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        endLine();
    }
}

void IndentedOutput::endLine()
{
    std::cout << '\n';
    std::cout.flush();
}

void IndentedOutput::printIndent()
{
    for (int i = 0; i < m_depth; ++i)
        std::cout << m_unit;
}

void IndentedOutput::increaseIndent()
{
    ++m_depth;
}

void IndentedOutput::decreaseIndent()
{
    if (m_depth > 0)
        --m_depth;
}

void IndentedOutput::openTag(const QString& tag)
{
    printLines(QStringLiteral("<%1>").arg(tag));
    increaseIndent();
}

void IndentedOutput::openTagWithAttributes(const QString& tag, const QString& attributes)
{
    printLines(QStringLiteral("<%1 %2>").arg(tag, attributes));
    increaseIndent();
}

void IndentedOutput::closeTag(const QString& tag)
{
    decreaseIndent();
    printLines(QStringLiteral("</%1>").arg(tag));
}

void IndentedOutput::openParagraph()
{
    openTag(QStringLiteral("p"));
}

void IndentedOutput::closeParagraph()
{
    closeTag(QStringLiteral("p"));
}

void IndentedOutput::heading(int level, const QString& text)
{
    const QString tag = QStringLiteral("h%1").arg(level);
    openTag(tag);
    printEscaped(text);
    closeTag(tag);
}

void IndentedOutput::printEscaped(const QString& text)
{
    printLines(htmlEscaped(text));
}

void IndentedOutput::inlineElement(const QString& tag, const QString& text)
{
    printLines(QStringLiteral("<%1>%2</%1>").arg(tag, htmlEscaped(text)));
}

void IndentedOutput::inlineElementWithAttributes(const QString& tag, const QString& text, const QString& attributes)
{
    printLines(QStringLiteral("<%1 %3>%2</%1>").arg(tag, htmlEscaped(text), attributes));
}

void IndentedOutput::printCategory(const OptionCategory& category)
{
    heading(3, category.name());
    if (!category.description().isEmpty()) {
        openParagraph();
        printEscaped(category.description());
        closeParagraph();
    }
    QList<TypedCommandLineOption> options = category.options();
    std::stable_sort(options.begin(), options.end(),
                     [](const TypedCommandLineOption& a, const TypedCommandLineOption& b) {
                         return a.names().first() < b.names().first();
                     });
    for (const TypedCommandLineOption& option : options)
        printOption(option);
}

void IndentedOutput::printOption(const TypedCommandLineOption& option)
{
    openTag(QStringLiteral("dl"));
    openTag(QStringLiteral("dt"));
    inlineElement(QStringLiteral("strong"), dashedOptionNames(option));
    if (!option.valueName().isEmpty())
        inlineElement(QStringLiteral("em"), QStringLiteral("<%1>").arg(option.valueName()));
    if (!option.defaultValues().isEmpty()) {
        printEscaped(QStringLiteral("[default: \"") + option.defaultValues().join(QStringLiteral("\" \""))
                     + QStringLiteral("\"]"));
    }
    closeTag(QStringLiteral("dt"));
    openTag(QStringLiteral("dd"));
    printEscaped(option.description());
    closeTag(QStringLiteral("dd"));
    closeTag(QStringLiteral("dl"));
}

} // namespace Ptv::Program
