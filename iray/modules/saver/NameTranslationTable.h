#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ptv::IRay {

/// Names of an embedded module's definitions as other modules spell them
/// ("::ptv::a::f", "ptv::a::f") and the flat local names they get once
/// embedded ("mdl_ptv_a_0_f"). Overloads give repeated pairs. The index of
/// the pairs grows with each one appended: a table handed on is read
/// (possibly on several threads) without changing.
class NameTranslationTable
{
public:
    struct Pair
    {
        std::string from;
        std::string to;
    };

    void append(std::string from, std::string to);
    const std::vector<Pair>& pairs() const { return m_pairs; }
    /// A new table with every "from" reduced to its simple name.
    std::shared_ptr<NameTranslationTable> toSimpleNames() const;
    /// Rewrites the lines in place: for each line that is not empty and not
    /// a comment line, each pair in table order replaces every standalone
    /// occurrence of "from" (no identifier character on either side); an
    /// occurrence inside a longer word is passed over, not an end of the
    /// search. Only the pairs whose last name segment stands as a word in
    /// the line are tried, found through a hash index.
    void apply(std::vector<std::string>& lines) const;
    /// Rewrites one line as `apply` does; true when it changed. The
    /// scratch list is the caller's, kept between calls.
    bool applyToLine(std::string& line, std::vector<std::size_t>& scratch) const;
    /// Whether `apply` rewrites the line at all: not empty and no comment
    /// line ("//" and more).
    static bool isTranslated(const std::string& line);

private:
    bool translate(std::string& line, std::vector<std::size_t>& candidates) const;

    std::vector<Pair> m_pairs;
    /// Pair indexes by the last identifier run of "from"; pairs whose
    /// "from" ends otherwise are always tried.
    std::unordered_map<std::string, std::vector<std::size_t>> m_byKey;
    std::vector<std::size_t> m_always;
};

/// Applies the table to the lines (see `NameTranslationTable::apply`).
void applyTranslations(const NameTranslationTable& table, std::vector<std::string>& lines);

} // namespace Ptv::IRay
