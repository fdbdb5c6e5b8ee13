#pragma once

#include "iray/modules/saver/NameTranslationTable.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Ptv::IRay {

/// The name tables that apply to the text being written while imported
/// modules are embedded one inside the other: one table per enclosing
/// module, the innermost pushed last. A line is translated by the tables
/// from the innermost one out, as if each module's text had been translated
/// whole before being merged into the text around it; only the tables that
/// look for one of the line's words are tried, found through an index of
/// the tables' words, so that a line costs no more for a deep path than for
/// a flat one.
class EmbeddingPath
{
public:
    void push(std::shared_ptr<const NameTranslationTable> table);
    void pop();
    std::size_t depth() const { return m_entries.size(); }
    /// Appends the line to `out` and translates it there.
    void write(std::vector<std::string>& out, const std::string& line);
    /// Translates the line in place, innermost table first.
    void translate(std::string& line);

private:
    struct Entry
    {
        std::shared_ptr<const NameTranslationTable> table;
        std::vector<std::string> keys;
        bool always = false;
    };

    /// The depths of the tables holding each key, lowest first.
    using Depths = std::vector<std::size_t>;
    /// Looks keys up by the text of the line, without a copy.
    struct KeyHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>()(key); }
    };

    void lookUpKeys(const std::string& line);
    /// The deepest table below `below` that looks for one of the line's
    /// keys; `below` itself when there is none.
    std::size_t nextCandidate(std::size_t below) const;

    std::vector<Entry> m_entries;
    std::unordered_map<std::string, Depths, KeyHash, std::equal_to<>> m_depthsByKey;
    /// Tables with a name that no key finds: tried on every line.
    Depths m_always;
    /// The depth lists of the current line's keys.
    std::vector<const Depths*> m_lineDepths;
    std::vector<std::size_t> m_scratch;
};

} // namespace Ptv::IRay
