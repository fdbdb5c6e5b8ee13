#include "data/ChildChangeList.h"

#include <algorithm>

namespace Ptv::Data {

namespace {

bool occupiesNew(std::int32_t type)
{
    return type == ChildChangeList::Kept || type == ChildChangeList::Inserted || type == ChildChangeList::Modified
        || type == ChildChangeList::MovedHere;
}

bool occupiesOld(std::int32_t type)
{
    return type == ChildChangeList::Kept || type == ChildChangeList::Removed || type == ChildChangeList::Modified
        || type == ChildChangeList::MovedAway;
}

// Neighbouring runs of one plain kind (kept, inserted, removed, modified)
// merge into one run: the list describes the change, not the order of the
// edits that made it, and stays short however many edits a modification
// holds. Moves keep runs of their own, since each is paired with its
// partner. Kept so on purpose.
bool mergeable(std::int32_t type)
{
    return type <= ChildChangeList::Modified;
}

std::int32_t toLength(std::int64_t value)
{
    return static_cast<std::int32_t>(value);
}

} // namespace

ChildChangeList::Position ChildChangeList::findNew(std::int64_t i, Cursor* cursor) const
{
    std::size_t r = cursor ? cursor->run : 0;
    std::int64_t start = cursor ? cursor->start : 0;
    // The last run passed and its start: the next search of a cursor may
    // begin there.
    std::size_t passedRun = 0;
    std::int64_t passedStart = 0;
    for (; r < m_runs.size(); ++r) {
        const Run& run = m_runs[r];
        if (occupiesNew(run.type)) {
            if (i < start + run.length)
                break;
        }
        passedRun = r;
        passedStart = start;
        if (occupiesNew(run.type))
            start += run.length;
    }
    if (cursor) {
        cursor->nextRun = passedRun;
        cursor->nextStart = passedStart;
    }
    return {r, i - start};
}

void ChildChangeList::insertRunRaw(std::size_t index, Run run)
{
    if (m_moveRuns != 0) {
        for (std::size_t j = 0; j < m_runs.size(); ++j) {
            Run& other = m_runs[j];
            if (other.partner == 0)
                continue;
            const std::int64_t partnerIndex = std::int64_t(j) + other.partner;
            const std::int64_t newJ = std::int64_t(j) + (j >= index ? 1 : 0);
            const std::int64_t newPartner = partnerIndex + (partnerIndex >= std::int64_t(index) ? 1 : 0);
            other.partner = toLength(newPartner - newJ);
        }
    }
    // A change list mostly holds a few runs (kept, changed, kept): one
    // allocation for them instead of one per growth step.
    if (m_runs.capacity() == 0)
        m_runs.reserve(4);
    m_runs.insert(m_runs.begin() + std::ptrdiff_t(index), run);
}

std::size_t ChildChangeList::insertRun(std::size_t index, Run run)
{
    if (mergeable(run.type)) {
        if (index > 0 && m_runs[index - 1].type == run.type) {
            m_runs[index - 1].length += run.length;
            return index - 1;
        }
        if (index < m_runs.size() && m_runs[index].type == run.type) {
            m_runs[index].length += run.length;
            return index;
        }
    }
    insertRunRaw(index, run);
    return index;
}

void ChildChangeList::eraseRunRaw(std::size_t index)
{
    if (m_moveRuns != 0) {
        for (std::size_t j = 0; j < m_runs.size(); ++j) {
            Run& other = m_runs[j];
            if (j == index || other.partner == 0)
                continue;
            const std::int64_t partnerIndex = std::int64_t(j) + other.partner;
            const std::int64_t newJ = std::int64_t(j) - (j > index ? 1 : 0);
            const std::int64_t newPartner = partnerIndex - (partnerIndex > std::int64_t(index) ? 1 : 0);
            other.partner = toLength(newPartner - newJ);
        }
    }
    m_runs.erase(m_runs.begin() + std::ptrdiff_t(index));
}

std::size_t ChildChangeList::split(std::int64_t i, std::size_t* tracked, Cursor* cursor)
{
    const Position position = findNew(i, cursor);
    if (position.run == m_runs.size()) {
        if (position.offset > 0) {
            const std::size_t before = m_runs.size();
            const std::size_t at = insertRun(before, {Kept, toLength(position.offset), 0});
            if (at == before && tracked && *tracked >= at)
                ++*tracked;
        }
        return m_runs.size();
    }
    if (position.offset > 0) {
        Run& run = m_runs[position.run];
        const Run tail{run.type, toLength(run.length - position.offset), 0};
        run.length = toLength(position.offset);
        insertRunRaw(position.run + 1, tail);
        if (tracked && *tracked >= position.run + 1)
            ++*tracked;
        return position.run + 1;
    }
    return position.run;
}

void ChildChangeList::markInserted(std::int64_t i, std::int64_t k)
{
    resetHint();
    markInsertedFrom(i, k, nullptr);
}

void ChildChangeList::markInsertedFrom(std::int64_t i, std::int64_t k, Cursor* cursor)
{
    if (k <= 0)
        return;
    const Position position = findNew(i, cursor);
    if (position.run < m_runs.size() && m_runs[position.run].type == Inserted) {
        m_runs[position.run].length += toLength(k);
        return;
    }
    const std::size_t at = split(i, nullptr, cursor);
    insertRun(at, {Inserted, toLength(k), 0});
}

void ChildChangeList::markRemoved(std::int64_t i, std::int64_t k)
{
    resetHint();
    markRemovedFrom(i, k, nullptr);
}

void ChildChangeList::markRemovedFrom(std::int64_t i, std::int64_t k, Cursor* cursor)
{
    if (k <= 0)
        return;
    std::size_t pos = split(i, nullptr, cursor);
    std::int64_t remaining = k;
    std::int64_t removed = 0;
    while (pos < m_runs.size()) {
        Run& run = m_runs[pos];
        if (remaining == 0 && run.type != Removed)
            break;
        switch (run.type) {
        case Removed:
            removed += run.length;
            eraseRunRaw(pos);
            break;
        case MovedAway:
            // Passed over; the children removed before it are entered before
            // it, so that the runs keep the old order of the children.
            if (removed > 0) {
                pos = insertRun(pos, {Removed, toLength(removed), 0}) + 1;
                removed = 0;
            }
            ++pos;
            break;
        case Inserted: {
            // Children inserted during this modification vanish without a
            // trace: they were never in the old sequence.
            const std::int64_t take = std::min<std::int64_t>(remaining, run.length);
            run.length -= toLength(take);
            remaining -= take;
            if (run.length == 0)
                eraseRunRaw(pos);
            break;
        }
        case Kept:
        case Modified: {
            const std::int64_t take = std::min<std::int64_t>(remaining, run.length);
            run.length -= toLength(take);
            remaining -= take;
            removed += take;
            if (run.length == 0)
                eraseRunRaw(pos);
            break;
        }
        case MovedHere: {
            // The child was moved here during this modification: it is
            // reported removed at its first place (counted once there).
            --remaining;
            std::size_t away = std::size_t(std::int64_t(pos) + run.partner);
            m_runs[away].partner = 0;
            run.partner = 0;
            m_moveRuns -= 2;
            eraseRunRaw(pos);
            if (away > pos)
                --away;
            m_runs[away] = {Removed, 1, 0};
            if (away + 1 < m_runs.size() && m_runs[away + 1].type == Removed) {
                m_runs[away].length += m_runs[away + 1].length;
                eraseRunRaw(away + 1);
                if (away + 1 < pos)
                    --pos;
            }
            if (away > 0 && m_runs[away - 1].type == Removed) {
                m_runs[away - 1].length += m_runs[away].length;
                eraseRunRaw(away);
                if (away < pos)
                    --pos;
            }
            break;
        }
        }
    }
    // Positions after the described prefix were kept children.
    removed += remaining;
    if (removed > 0)
        insertRun(pos, {Removed, toLength(removed), 0});
}

void ChildChangeList::markModified(std::int64_t i, std::int64_t k)
{
    resetHint();
    markModifiedFrom(i, k, nullptr);
}

void ChildChangeList::markModifiedFrom(std::int64_t i, std::int64_t k, Cursor* cursor)
{
    if (k <= 0)
        return;
    std::int64_t remaining = k;
    std::size_t pos;
    const Position position = findNew(i, cursor);
    if (position.run < m_runs.size() && m_runs[position.run].type != Kept) {
        // Inserted, modified or moved-here children stay as they are.
        const Run& run = m_runs[position.run];
        remaining -= std::min<std::int64_t>(remaining, run.length - position.offset);
        pos = position.run + 1;
    } else {
        pos = split(i, nullptr, cursor);
    }
    while (remaining > 0 && pos < m_runs.size()) {
        Run& run = m_runs[pos];
        switch (run.type) {
        case Removed:
        case MovedAway:
            ++pos;
            break;
        case Inserted:
        case Modified:
        case MovedHere:
            remaining -= std::min<std::int64_t>(remaining, run.length);
            ++pos;
            break;
        case Kept: {
            const std::int64_t take = std::min<std::int64_t>(remaining, run.length);
            remaining -= take;
            if (take == run.length) {
                run.type = Modified;
                if (pos > 0 && m_runs[pos - 1].type == Modified) {
                    m_runs[pos - 1].length += run.length;
                    eraseRunRaw(pos);
                } else {
                    ++pos;
                }
            } else {
                run.length -= toLength(take);
                pos = insertRun(pos, {Modified, toLength(take), 0}) + 1;
            }
            break;
        }
        }
    }
    if (remaining > 0)
        insertRun(m_runs.size(), {Modified, toLength(remaining), 0});
}

void ChildChangeList::markMoved(std::int64_t i, std::int64_t d)
{
    resetHint();
    if (d == 0)
        return;
    const Position position = findNew(i);
    std::size_t away;
    if (position.run < m_runs.size() && m_runs[position.run].type == MovedHere) {
        // Moved again: its first place stays the moved-away run of this move.
        Run& here = m_runs[position.run];
        away = std::size_t(std::int64_t(position.run) + here.partner);
        m_runs[away].partner = 0;
        here.partner = 0;
        --m_moveRuns;
        eraseRunRaw(position.run);
        if (away > position.run)
            --away;
    } else if (position.run < m_runs.size() && m_runs[position.run].type == Inserted) {
        // A child inserted during this modification has no old place: it is
        // simply inserted at its final place.
        markRemoved(i, 1);
        markInserted(i + d, 1);
        return;
    } else {
        const std::size_t at = split(i);
        if (at == m_runs.size() || m_runs[at].length > 1) {
            if (at < m_runs.size())
                m_runs[at].length -= 1;
            insertRunRaw(at, {MovedAway, 1, 0});
        } else {
            m_runs[at].type = MovedAway;
        }
        away = at;
        ++m_moveRuns;
    }
    const std::size_t here = split(i + d, &away);
    insertRunRaw(here, {MovedHere, 1, 0});
    if (away >= here)
        ++away;
    ++m_moveRuns;
    m_runs[away].partner = toLength(std::int64_t(here) - std::int64_t(away));
    m_runs[here].partner = toLength(std::int64_t(away) - std::int64_t(here));
}

void ChildChangeList::merge(const ChildChangeList& other)
{
    if (other.isEmpty())
        return;
    // Taken now and stored back only once the merge is through: a merge cut
    // short leaves no stale place behind.
    Cursor carried;
    carried.run = m_hintRun;
    carried.start = m_hintStart;
    resetHint();

    // With moves: first take every moved child out to the end of the region
    // the other list describes (in the order of their old places), then
    // replay the other runs, bringing each moved child to its new place. This
    // stays exact when moves cross each other. Without moves the replay alone
    // does it.
    std::vector<std::int64_t> ordinal;
    std::vector<bool> placed;
    // Old children of the region not yet passed by the replay (counted only
    // when there are moves).
    std::int64_t unprocessed = 0;
    if (other.m_moveRuns != 0) {
        std::int64_t regionLength = 0;
        for (const Run& run : other.m_runs) {
            if (occupiesOld(run.type))
                regionLength += run.length;
            if (run.type == Kept || run.type == Removed || run.type == Modified)
                unprocessed += run.length;
        }
        ordinal.assign(other.m_runs.size(), -1);
        std::int64_t taken = 0;
        std::int64_t oldPosition = 0;
        for (std::size_t r = 0; r < other.m_runs.size(); ++r) {
            const Run& run = other.m_runs[r];
            if (run.type == MovedAway) {
                ordinal[r] = taken;
                const std::int64_t current = oldPosition - taken;
                markMoved(current, (regionLength - 1) - current);
                ++taken;
            }
            if (occupiesOld(run.type))
                oldPosition += run.length;
        }
        placed.assign(std::size_t(taken), false);
    }

    // Without moves on either side, each edit below leaves alone the runs
    // before the one before the run it starts at: the searches carry on
    // from there instead of from the start, as long as the positions do
    // not go back before it.
    Cursor* cursor = (m_moveRuns == 0 && other.m_moveRuns == 0) ? &carried : nullptr;
    std::int64_t p = 0;
    // Before an edit at p: the search starts from the start again when p
    // lies before the carried place.
    auto prepare = [cursor, &p, this] {
        if (!cursor)
            return;
        if (p < cursor->start || cursor->run > m_runs.size())
            *cursor = Cursor();
        cursor->nextRun = cursor->run;
        cursor->nextStart = cursor->start;
    };
    auto advance = [cursor] {
        if (cursor) {
            cursor->run = cursor->nextRun;
            cursor->start = cursor->nextStart;
        }
    };
    for (std::size_t r = 0; r < other.m_runs.size(); ++r) {
        const Run& run = other.m_runs[r];
        switch (run.type) {
        case Kept:
            p += run.length;
            unprocessed -= run.length;
            break;
        case Removed:
            prepare();
            markRemovedFrom(p, run.length, cursor);
            advance();
            unprocessed -= run.length;
            break;
        case Inserted:
            prepare();
            markInsertedFrom(p, run.length, cursor);
            advance();
            p += run.length;
            break;
        case Modified:
            prepare();
            markModifiedFrom(p, run.length, cursor);
            advance();
            p += run.length;
            unprocessed -= run.length;
            break;
        case MovedAway:
            break;
        case MovedHere: {
            const std::int64_t own = ordinal[std::size_t(std::int64_t(r) + run.partner)];
            std::int64_t rank = 0;
            for (std::int64_t q = 0; q < own; ++q) {
                if (!placed[std::size_t(q)])
                    ++rank;
            }
            const std::int64_t from = p + unprocessed + rank;
            markMoved(from, p - from);
            placed[std::size_t(own)] = true;
            ++p;
            break;
        }
        default:
            break;
        }
    }
    if (cursor) {
        m_hintRun = cursor->run;
        m_hintStart = cursor->start;
    }
}

std::int64_t ChildChangeList::oldCount(std::int64_t newCount) const
{
    std::int64_t count = newCount;
    for (const Run& run : m_runs) {
        if (occupiesOld(run.type) && !occupiesNew(run.type))
            count += run.length;
        else if (occupiesNew(run.type) && !occupiesOld(run.type))
            count -= run.length;
    }
    return count;
}

} // namespace Ptv::Data
