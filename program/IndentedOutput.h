#pragma once

#include "program/OptionCategory.h"
#include "program/TypedCommandLineOption.h"

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace Ptv::Program {

/// Replaces "&", "<", ">", the double quote and "/" by their HTML entities.
QString htmlEscaped(const QString& text);

/// Line writer to standard output with an indentation depth (a unit of two
/// blanks per level); used for the HTML documentation and line reports.
class IndentedOutput
{
public:
    IndentedOutput();

    void setUnit(const std::string& unit) { m_unit = unit; }
    /// Whether each line is flushed as it ends (the default); a writer of a
    /// long report may leave the lines to the stream's buffer and flush (and
    /// check) the stream itself once the report is out.
    void setFlushEachLine(bool flush) { m_flushEachLine = flush; }
    int depth() const { return m_depth; }

    /// One indented line per line of `text` (split at line feeds, empty
    /// parts kept), each ended and flushed.
    void printLines(const QString& text);
    /// The same for UTF-8 text; ASCII text goes out as it is, without a
    /// conversion.
    void printUtf8Lines(std::string_view text);
    void endLine();
    void printIndent();
    void increaseIndent();
    /// Keeps depth 0 at depth 0.
    void decreaseIndent();

    void openTag(const QString& tag);
    void openTagWithAttributes(const QString& tag, const QString& attributes);
    void closeTag(const QString& tag);
    void openParagraph();
    void closeParagraph();
    /// Level 1 to 3: the tag hN around the escaped text.
    void heading(int level, const QString& text);
    void printEscaped(const QString& text);
    void inlineElement(const QString& tag, const QString& text);
    void inlineElementWithAttributes(const QString& tag, const QString& text, const QString& attributes);

    /// Heading, description and every option, sorted by first name.
    void printCategory(const OptionCategory& category);
    void printOption(const TypedCommandLineOption& option);

private:
    /// One indented line of text without line feed, ended and flushed.
    void writeLine(QStringView part);
    /// The same for a part of ASCII text.
    void writeAsciiLine(std::string_view part);
    /// Writes and flushes `m_line` with its line end.
    void flushLine();

    int m_depth = 0;
    bool m_flushEachLine = true;
    std::string m_unit;
    std::string m_line; ///< the line being written, kept for its capacity
};

} // namespace Ptv::Program
