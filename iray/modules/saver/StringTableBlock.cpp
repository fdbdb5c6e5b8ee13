/*
 * Finds the first balanced pair of delimiters in a list of lines by walking a cursor over the text
 * and counting the nesting depth. The find overloads end in the one that takes two strings and a
 * start position, which sets begin and end. The table is held by pointer, so the list has to
 * outlive the block and the positions taken from it.
 */
#include "iray/modules/saver/StringTableBlock.h"

namespace Ptv::IRay {

char TextPosition::current() const
{
    if (atEnd())
        return '\0';
    const std::string& text = (*table)[line];
    return column < text.size() ? text[column] : '\0';
}

void TextPosition::advance()
{
    ++column;
    if (!atEnd() && column >= (*table)[line].size()) {
        column = 0;
        ++line;
    }
}

bool TextPosition::atEnd() const
{
    return !table || line >= table->size();
}

bool TextPosition::startsWith(const std::string& text) const
{
    if (atEnd())
        return false;
    const std::string& row = (*table)[line];
    // A match cannot span two lines: the text has to fit in the rest of this row.
    return column + text.size() <= row.size() && row.compare(column, text.size(), text) == 0;
}

StringTableBlock::StringTableBlock(const std::vector<std::string>& table)
    : begin{&table, 0, 0}
    , end{&table, 0, 0}
    , m_table(&table)
{
}

bool StringTableBlock::find(char open, char close)
{
    return find(std::string(1, open), std::string(1, close), TextPosition{m_table, 0, 0});
}

bool StringTableBlock::find(char open, char close, TextPosition start)
{
    return find(std::string(1, open), std::string(1, close), start);
}

bool StringTableBlock::find(const std::string& open, const std::string& close)
{
    return find(open, close, TextPosition{m_table, 0, 0});
}

bool StringTableBlock::find(const std::string& open, const std::string& close, TextPosition start)
{
    // Only the line and column of the given position count; begin and end thus refer to this
    // block's own list.
    start.table = m_table;
    long depth = 0;
    for (TextPosition at = start; !at.atEnd();) {
        // An empty line holds nothing to match.
        if ((*m_table)[at.line].empty()) {
            ++at.line;
            at.column = 0;
            continue;
        }
        if (at.startsWith(open)) {
            if (depth == 0)
                begin = at;
            ++depth;
        } else if (at.startsWith(close)) {
            --depth;
            if (depth == 0) {
                // For "a(b(c)d)" the depth runs 1, 2, 1, 0: begin is column 1 and end is column 7,
                // the closer itself.
                end = at;
                return true;
            }
        }
        at.advance();
    }
    return false;
}

} // namespace Ptv::IRay
