#include "mvxdatacontrol/data/TakenIdentifiers.h"

namespace Ptv::MVXDataControl {

void TakenIdentifiers::add(const std::string& identifier)
{
    ++m_counts[identifier];
}

void TakenIdentifiers::remove(const std::string& identifier)
{
    const auto found = m_counts.find(identifier);
    if (found == m_counts.end() || --found->second != 0)
        return;
    m_counts.erase(found);
    // The name is free now: no run of its head goes past it any more.
    const std::size_t separator = identifier.rfind('_');
    if (separator == std::string::npos)
        return;
    const std::string head = identifier.substr(0, separator + 1);
    const auto runs = m_runs.find(head);
    if (runs == m_runs.end())
        return;
    if (const auto number = canonicalNumberAfter(identifier, head)) {
        for (Run& run : runs->second) {
            if (run.start <= *number && *number < run.next)
                run.next = *number;
        }
    }
}

void TakenIdentifiers::clear()
{
    m_counts.clear();
    m_runs.clear();
    m_runCount = 0;
}

std::size_t TakenIdentifiers::count(const std::string& identifier) const
{
    const auto found = m_counts.find(identifier);
    return found == m_counts.end() ? 0 : found->second;
}

bool TakenIdentifiers::isTaken(const std::string& identifier, const std::string* own) const
{
    return count(identifier) > (own && *own == identifier ? 1u : 0u);
}

std::uint64_t TakenIdentifiers::firstFreeNumber(const std::string& head, std::uint64_t start, const std::string* own)
{
    // The runs are hints only: past a few more than there are names, they
    // are dropped rather than kept for every search ever made.
    if (m_runCount > m_counts.size() + 64) {
        m_runs.clear();
        m_runCount = 0;
    }
    std::vector<Run>& runs = m_runs[head];
    Run* run = nullptr;
    for (Run& candidate : runs) {
        if (candidate.start == start)
            run = &candidate;
    }
    std::uint64_t number = start;
    if (run) {
        // Below the run's end every number is held; the one the caller
        // holds alone is free for it.
        if (own) {
            const auto held = canonicalNumberAfter(*own, head);
            if (held && *held >= start && *held < run->next && count(*own) == 1)
                return *held;
        }
        number = run->next;
    }
    std::string candidate = head;
    for (;; ++number) {
        candidate.resize(head.size());
        candidate += std::to_string(number);
        if (!isTaken(candidate, own))
            break;
    }
    // The number found is free but not yet taken (the caller may not use
    // it): the next search starts there.
    if (run) {
        run->next = number;
    } else {
        runs.push_back({start, number});
        ++m_runCount;
    }
    return number;
}

QString TakenIdentifiers::uniqueIdentifier(const QString& identifier, const std::string* own)
{
    if (!isTaken(identifier.toStdString(), own))
        return identifier;
    QString stem = identifier;
    unsigned int start = 1;
    const qsizetype separator = identifier.lastIndexOf(u'_');
    if (separator >= 0) {
        bool isNumber = false;
        const unsigned int number = identifier.mid(separator + 1).toUInt(&isNumber, 10);
        if (isNumber) {
            stem = identifier.left(separator);
            start = number;
        }
    }
    stem += u'_';
    // Counted in 64 bits: past the largest 32-bit number the numbering goes
    // on instead of wrapping to 0.
    return stem + QString::number(firstFreeNumber(stem.toStdString(), start, own));
}

std::optional<std::uint64_t> canonicalNumberAfter(const std::string& text, const std::string& head)
{
    if (text.size() <= head.size() || text.compare(0, head.size(), head) != 0)
        return std::nullopt;
    const std::size_t digits = text.size() - head.size();
    if (digits > 19 || (digits > 1 && text[head.size()] == '0'))
        return std::nullopt;
    std::uint64_t number = 0;
    for (std::size_t i = head.size(); i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        number = number * 10 + std::uint64_t(text[i] - '0');
    }
    return number;
}

} // namespace Ptv::MVXDataControl
