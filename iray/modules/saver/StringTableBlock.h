#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Ptv::IRay {

/// A position in a list of lines.
struct TextPosition
{
    const std::vector<std::string>* table = nullptr;
    std::uint64_t line = 0;
    std::uint64_t column = 0;

    char current() const;
    /// The next column, or column 0 of the next line at the end of a line.
    void advance();
    bool atEnd() const;
    /// Whether the text occurs at exactly this column of the line.
    bool startsWith(const std::string& text) const;
};

/// A bracketed range within a list of lines (not owned), found by counting
/// openers and closers.
class StringTableBlock
{
public:
    explicit StringTableBlock(const std::vector<std::string>& table);

    bool find(char open, char close);
    bool find(char open, char close, TextPosition start);
    bool find(const std::string& open, const std::string& close);
    bool find(const std::string& open, const std::string& close, TextPosition start);

    const std::vector<std::string>& table() const { return *m_table; }
    TextPosition begin;
    TextPosition end;

private:
    const std::vector<std::string>* m_table;
};

} // namespace Ptv::IRay
