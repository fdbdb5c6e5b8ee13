/*
 * Writes indented text and HTML to std::cout line by line. The tag methods build a string and hand
 * it to printLines(), which splits it at line feeds; writeLine() puts the indentation and the text
 * into the shared buffer `m_line`, and flushLine() sends it off. `m_depth` is the state that ties
 * the calls together: each opened tag raises it and the matching close lowers it, so tags must be
 * closed in reverse order.
 */
#include "program/IndentedOutput.h"

#include "program/StdOutput.h"

#include "program/HelpText.h"

#include "core/PathNames.h"

#include <algorithm>
#include <iostream>

namespace Ptv::Program {

QString htmlEscaped(const QString& text)
{
    QString escaped = text;
    // The ampersand has to go first. Replaced later, it would hit the entities already inserted
    // and turn "&lt;" into "&amp;lt;".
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

// Writes one line more than the text has line feeds: an empty text gives one line with just the
// indentation, and "a\n" gives "a" and such a line.
void IndentedOutput::printLines(const QString& text)
{
    const QStringView whole(text);
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = whole.indexOf(QLatin1Char('\n'), start);
        writeLine(end < 0 ? whole.sliced(start) : whole.sliced(start, end - start));
        if (end < 0)
            break;
        start = end + 1;
    }
}

void IndentedOutput::printUtf8Lines(std::string_view text)
{
    for (const char c : text) {
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // pass for ASCII. One byte of this kind sends the whole text through QString, before
        // anything has been written.
        if (static_cast<unsigned char>(c) >= 0x80) {
            printLines(QString::fromUtf8(text.data(), qsizetype(text.size())));
            return;
        }
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        // Pure ASCII is the same in UTF-8, so these bytes go out without any conversion.
        writeAsciiLine(end == std::string_view::npos ? text.substr(start) : text.substr(start, end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

void IndentedOutput::writeAsciiLine(std::string_view part)
{
    m_line.clear();
    for (int i = 0; i < m_depth; ++i)
        m_line += m_unit;
    m_line.append(part);
    flushLine();
}

void IndentedOutput::writeLine(QStringView part)
{
    // The whole line (indent, text, line end) goes out in one write and
    // one flush: lines of standard output and standard error keep their
    // true order, at the cost of a single system call per line.
    m_line.clear();
    for (int i = 0; i < m_depth; ++i)
        m_line += m_unit;
    // Marks the end of the indentation. For "aé" at depth 1 the buffer holds two blanks and "a"
    // when the loop stops; cutting back to 2 removes that "a" before the whole part is appended in
    // its encoded form.
    const std::size_t textStart = m_line.size();
    bool ascii = true;
    for (const QChar c : part) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80) {
            ascii = false;
            break;
        }
        m_line.push_back(char(unit));
    }
    if (!ascii) {
        // UTF-8, a name's byte that is not written "\xFF" as every message
        // writes it (PathNames::shown).
        const std::string bytes = Ptv::Core::PathNames::shownBytes(part.toString());
        m_line.resize(textStart);
        m_line.append(bytes);
    }
    flushLine();
}

// Expects `m_line` to hold a complete line without its line feed. When `m_flushEachLine` is off
// the bytes may stay in the buffer of std::cout, so the caller has to flush at the end.
void IndentedOutput::flushLine()
{
    m_line.push_back('\n');
    std::cout.write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
    if (m_flushEachLine)
        std::cout.flush();
    noteStdoutWrite();
}

// Ends a line begun with printIndent(). Both go directly to std::cout and leave `m_line` alone, so
// text written to std::cout between the two calls lands on the same line.
void IndentedOutput::endLine()
{
    std::cout << '\n';
    if (m_flushEachLine)
        std::cout.flush();
    noteStdoutWrite();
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
    // The depth stops at 0, so a close without an open leaves the indentation at the margin.
    if (m_depth > 0)
        --m_depth;
}

void IndentedOutput::openTag(const QString& tag)
{
    // The tag itself is written at the old depth; only what follows moves in. heading(1, "X") at
    // depth 0 gives "<h1>", then "  X", then "</h1>".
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
    // Lowered before printing, so the closing tag lines up with its opening tag.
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
    // The two-argument arg() replaces both places in one pass, so a "%1" inside the text is left
    // as it is. Chained calls would substitute into it.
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
    // A copy is sorted, by first name as in the text help. Hidden options are not filtered out
    // here.
    QList<TypedCommandLineOption> options = category.options();
    std::stable_sort(options.begin(), options.end(),
                     [](const TypedCommandLineOption& a, const TypedCommandLineOption& b) {
                         return a.names().first() < b.names().first();
                     });
    for (const TypedCommandLineOption& option : options)
        printOption(option);
}

// Gives each option a list of its own: names, value name and defaults in the term, the description
// in the definition.
void IndentedOutput::printOption(const TypedCommandLineOption& option)
{
    openTag(QStringLiteral("dl"));
    openTag(QStringLiteral("dt"));
    inlineElement(QStringLiteral("strong"), dashedOptionNames(option));
    if (!option.valueName().isEmpty())
        inlineElement(QStringLiteral("em"), QStringLiteral("<%1>").arg(option.valueName()));
    if (!option.defaultValues().isEmpty()) {
        // Two defaults a and b read [default: "a" "b"] on the page; the quotes are written as
        // entities.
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
