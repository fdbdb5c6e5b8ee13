#include "iray/modules/saver/EmbeddingPath.h"

#include "iray/modules/saver/MDLModuleParser.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace Ptv::IRay {

namespace {

bool isIdentifierChar(char c)
{
    return MDLModuleParser::isIdentifierChar(c);
}

/// The start of the identifier run that ends at `end`.
std::size_t runStart(const std::string& text, std::size_t end)
{
    while (end > 0 && isIdentifierChar(text[end - 1]))
        --end;
    return end;
}

/// The run before the one at [begin, end) when only "::" separates them:
/// its start; `begin` when there is none.
std::size_t joinedRunStart(const std::string& text, std::size_t begin)
{
    if (begin < 3 || text[begin - 1] != ':' || text[begin - 2] != ':' || !isIdentifierChar(text[begin - 3]))
        return begin;
    return runStart(text, begin - 2);
}

/// The key a name is found by: its last identifier run, with the run before
/// it when only "::" separates the two ("a::f" for "::ptv::a::f"). A
/// standalone occurrence of the name in a line holds its key as a word of
/// the line or as two words joined by "::", which `forEachKey` visits.
std::string keyOf(const std::string& name)
{
    const std::size_t begin = runStart(name, name.size());
    return name.substr(joinedRunStart(name, begin));
}

/// Calls `visit` with each identifier run of the line and, after a run that
/// only "::" separates from the one before, with the two joined.
template<class Visit>
void forEachKey(const std::string& line, Visit&& visit)
{
    std::size_t i = 0;
    while (i < line.size()) {
        if (!isIdentifierChar(line[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && isIdentifierChar(line[end]))
            ++end;
        const std::string_view text(line);
        visit(text.substr(i, end - i));
        const std::size_t joined = joinedRunStart(line, i);
        if (joined != i)
            visit(text.substr(joined, end - joined));
        i = end;
    }
}

} // namespace

void EmbeddingPath::push(std::shared_ptr<const NameTranslationTable> table)
{
    Entry entry;
    const std::size_t depth = m_entries.size();
    if (table) {
        std::unordered_set<std::string> keys;
        for (const NameTranslationTable::Pair& pair : table->pairs()) {
            // An empty name is never replaced.
            if (pair.from.empty())
                continue;
            if (isIdentifierChar(pair.from.back()))
                keys.insert(keyOf(pair.from));
            else
                entry.always = true;
        }
        entry.keys.assign(keys.begin(), keys.end());
        for (const std::string& key : entry.keys)
            m_depthsByKey[key].push_back(depth);
        if (entry.always)
            m_always.push_back(depth);
    }
    entry.table = std::move(table);
    m_entries.push_back(std::move(entry));
}

void EmbeddingPath::pop()
{
    if (m_entries.empty())
        return;
    const Entry& entry = m_entries.back();
    for (const std::string& key : entry.keys) {
        const auto found = m_depthsByKey.find(key);
        found->second.pop_back();
        if (found->second.empty())
            m_depthsByKey.erase(found);
    }
    if (entry.always)
        m_always.pop_back();
    m_entries.pop_back();
}

void EmbeddingPath::write(std::vector<std::string>& out, const std::string& line)
{
    out.push_back(line);
    translate(out.back());
}

void EmbeddingPath::translate(std::string& line)
{
    if (m_entries.empty() || !NameTranslationTable::isTranslated(line))
        return;
    lookUpKeys(line);
    for (std::size_t below = m_entries.size();;) {
        const std::size_t depth = nextCandidate(below);
        if (depth == below)
            return;
        // The text a table inserts may hold words that outer tables look
        // for, and the words it replaced are gone.
        if (m_entries[depth].table->applyToLine(line, m_scratch))
            lookUpKeys(line);
        below = depth;
    }
}

void EmbeddingPath::lookUpKeys(const std::string& line)
{
    m_lineDepths.clear();
    if (m_depthsByKey.empty())
        return;
    forEachKey(line, [this](std::string_view key) {
        const auto found = m_depthsByKey.find(key);
        if (found != m_depthsByKey.end())
            m_lineDepths.push_back(&found->second);
    });
    std::sort(m_lineDepths.begin(), m_lineDepths.end());
    m_lineDepths.erase(std::unique(m_lineDepths.begin(), m_lineDepths.end()), m_lineDepths.end());
}

std::size_t EmbeddingPath::nextCandidate(std::size_t below) const
{
    std::size_t best = below;
    const auto consider = [&](const Depths& depths) {
        const auto at = std::lower_bound(depths.begin(), depths.end(), below);
        if (at == depths.begin())
            return;
        const std::size_t depth = *(at - 1);
        if (best == below || depth > best)
            best = depth;
    };
    for (const Depths* depths : m_lineDepths)
        consider(*depths);
    consider(m_always);
    return best;
}

} // namespace Ptv::IRay
