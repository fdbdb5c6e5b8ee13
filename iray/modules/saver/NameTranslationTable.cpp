#include "iray/modules/saver/NameTranslationTable.h"

#include "iray/modules/saver/MDLModuleParser.h"
#include "iray/types/MDLNames.h"

#include <algorithm>
#include <set>

namespace Ptv::IRay {

namespace {

/// Calls `visit` with each maximal run of identifier characters of the text.
template<class Visit>
void forEachIdentifierRun(const std::string& text, Visit&& visit)
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (!MDLModuleParser::isIdentifierChar(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && MDLModuleParser::isIdentifierChar(text[end]))
            ++end;
        visit(text.substr(i, end - i));
        i = end;
    }
}

std::string lastIdentifierRun(const std::string& text)
{
    std::size_t begin = text.size();
    while (begin > 0 && MDLModuleParser::isIdentifierChar(text[begin - 1]))
        --begin;
    return text.substr(begin);
}

/// No identifier character touches the text at `at` on either side.
bool standsAlone(const std::string& line, std::size_t at, std::size_t size)
{
    if (at > 0 && MDLModuleParser::isIdentifierChar(line[at - 1]))
        return false;
    const std::size_t after = at + size;
    return after >= line.size() || !MDLModuleParser::isIdentifierChar(line[after]);
}

} // namespace

void NameTranslationTable::append(std::string from, std::string to)
{
    const std::size_t index = m_pairs.size();
    m_pairs.push_back({std::move(from), std::move(to)});
    const std::string& added = m_pairs.back().from;
    // An empty name (the simple name of a name ending in "::") stands
    // nowhere; replaced, it would be inserted between every character
    // without end.
    if (added.empty())
        return;
    // A standalone occurrence of a "from" that ends in an identifier
    // character ends a whole word of the line: that word is the key.
    if (MDLModuleParser::isIdentifierChar(added.back()))
        m_byKey[lastIdentifierRun(added)].push_back(index);
    else
        m_always.push_back(index);
}

std::shared_ptr<NameTranslationTable> NameTranslationTable::toSimpleNames() const
{
    auto simple = std::make_shared<NameTranslationTable>();
    simple->m_pairs.reserve(m_pairs.size());
    for (const Pair& pair : m_pairs)
        simple->append(getSimpleNameWithoutSignature(toMDLDatabaseName(pair.from)), pair.to);
    return simple;
}

bool NameTranslationTable::isTranslated(const std::string& line)
{
    if (line.empty())
        return false;
    return line.size() <= 2 || line.compare(0, 2, "//") != 0;
}

bool NameTranslationTable::translate(std::string& line, std::vector<std::size_t>& candidates) const
{
    candidates.assign(m_always.begin(), m_always.end());
    forEachIdentifierRun(line, [&](const std::string& word) {
        const auto found = m_byKey.find(word);
        if (found != m_byKey.end())
            candidates.insert(candidates.end(), found->second.begin(), found->second.end());
    });
    if (candidates.empty())
        return false;
    bool changed = false;
    std::set<std::size_t> pending(candidates.begin(), candidates.end());
    while (!pending.empty()) {
        const std::size_t k = *pending.begin();
        pending.erase(pending.begin());
        const Pair& pair = m_pairs[k];
        std::size_t at = 0;
        while ((at = line.find(pair.from, at)) != std::string::npos) {
            if (!standsAlone(line, at, pair.from.size())) {
                ++at;
                continue;
            }
            line.replace(at, pair.from.size(), pair.to);
            at += pair.to.size();
            changed = true;
            // The inserted text can hold words that later pairs look for.
            forEachIdentifierRun(pair.to, [&](const std::string& word) {
                const auto found = m_byKey.find(word);
                if (found == m_byKey.end())
                    return;
                for (const std::size_t later : found->second)
                    if (later > k)
                        pending.insert(later);
            });
        }
    }
    return changed;
}

bool NameTranslationTable::applyToLine(std::string& line, std::vector<std::size_t>& scratch) const
{
    if (m_pairs.empty() || !isTranslated(line))
        return false;
    return translate(line, scratch);
}

void NameTranslationTable::apply(std::vector<std::string>& lines) const
{
    std::vector<std::size_t> candidates;
    for (std::string& line : lines)
        applyToLine(line, candidates);
}

void applyTranslations(const NameTranslationTable& table, std::vector<std::string>& lines)
{
    table.apply(lines);
}

} // namespace Ptv::IRay
