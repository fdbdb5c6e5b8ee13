#include "data/ChildChangeSequence.h"

#include <utility>

#include <QScopeGuard>

#include "core/LifeGuard.h"
#include "data/ChildChangeReplay.h"
#include "data/ContainerListBase.h"

namespace Ptv::Data {

ChildChangeSequence::ChildChangeSequence(Steps steps)
    : m_steps(std::move(steps))
{
}

ChildChangeSequence::~ChildChangeSequence() = default;

std::vector<std::size_t> ChildChangeSequence::removedPositionsOnly(const ChildChangeList& changes)
{
    std::vector<std::size_t> removed;
    std::size_t position = 0;
    for (const ChildChangeList::Run& run : changes.runs()) {
        const std::size_t length = run.length > 0 ? std::size_t(run.length) : 0;
        if (run.type == ChildChangeList::Removed) {
            for (std::size_t k = 0; k < length; ++k)
                removed.push_back(position++);
        } else if (run.type == ChildChangeList::Kept || run.type == ChildChangeList::Modified) {
            position += length;
        } else {
            return {};
        }
    }
    return removed;
}

std::vector<DataPointerBox<BaseObject>> ChildChangeSequence::insertedChildren(const ContainerListBase& list,
                                                                             const ChildChangeList& changes)
{
    // The insertions of a replay read the children at increasing places of
    // the list as it is now, one per inserted child.
    std::vector<DataPointerBox<BaseObject>> children;
    ChildChangeReplay::ChildCursor cursor(list);
    std::size_t content = 0;
    for (const ChildChangeList::Run& run : changes.runs()) {
        const std::size_t length = run.length > 0 ? std::size_t(run.length) : 0;
        switch (run.type) {
        case ChildChangeList::Inserted:
            for (std::size_t k = 0; k < length; ++k)
                children.emplace_back(cursor.at(content + k));
            content += length;
            break;
        case ChildChangeList::Kept:
        case ChildChangeList::Modified:
            content += length;
            break;
        case ChildChangeList::MovedHere:
            ++content;
            break;
        default:
            break;
        }
    }
    return children;
}

ChildChangeSequence::Outcome ChildChangeSequence::replay(const ContainerListBase& list,
                                                         const ChildChangeList& changes)
{
    std::vector<DataPointerBox<BaseObject>> children = insertedChildren(list, changes);
    if (m_replaying) {
        m_waiting.push_back(Change{changes, false, std::move(children)});
        return Waiting;
    }
    return run(changes, false, children);
}

ChildChangeSequence::Outcome ChildChangeSequence::fill(const ContainerListBase& list)
{
    std::vector<DataPointerBox<BaseObject>> children;
    children.reserve(list.size());
    for (BaseObject* child : list)
        children.emplace_back(child);
    if (m_replaying) {
        m_waiting.push_back(Change{ChildChangeList(), true, std::move(children)});
        return Waiting;
    }
    return run(ChildChangeList(), true, children);
}

ChildChangeSequence::Outcome ChildChangeSequence::run(const ChildChangeList& changes, bool fill,
                                                      const std::vector<DataPointerBox<BaseObject>>& children)
{
    const Ptv::Core::LifeGuard alive(m_life);
    m_replaying = true;
    const auto done = qScopeGuard([this, &alive] {
        if (alive)
            m_replaying = false;
    });
    // A step that throws does not cut the replay short: the mirror is kept
    // in step, and the first exception reaches the caller at the end.
    Ptv::Core::FirstFailure failure;
    const auto ended = [&failure](Outcome outcome) {
        failure.rethrow();
        return outcome;
    };
    if (!replayOne(changes, fill, children, failure))
        return ended(Ended);
    while (!m_waiting.empty()) {
        // Taken out first: the change lives on the stack while its steps
        // run, whatever becomes of the sequence.
        const Change next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!replayOne(next.changes, next.fill, next.children, failure))
            return ended(Ended);
    }
    return ended(Replayed);
}

bool ChildChangeSequence::replayOne(const ChildChangeList& changes, bool fill,
                                    const std::vector<DataPointerBox<BaseObject>>& children,
                                    Ptv::Core::FirstFailure& failure)
{
    const Ptv::Core::LifeGuard alive(m_life);
    const auto finished = [this, &alive, &failure] {
        if (alive && m_steps.finish)
            failure.run(m_steps.finish);
        return bool(alive);
    };
    if (!fill && m_steps.removeAll) {
        const std::vector<std::size_t> removed = removedPositionsOnly(changes);
        // A removal whose announcement threw has taken the entries out.
        bool taken = false;
        if (!removed.empty())
            failure.run([&] { taken = true; taken = m_steps.removeAll(removed); });
        if (taken)
            return finished();
    }
    // The steps below stop calling out once the sequence has ended; the
    // replay itself only reads the change list and the children, which the
    // caller holds. Each step captures one pointer, which its function holds
    // without an allocation of its own.
    struct Replaying
    {
        ChildChangeSequence* sequence;
        const Ptv::Core::LifeGuard* alive;
        const std::vector<DataPointerBox<BaseObject>>* children;
        Ptv::Core::FirstFailure* failure;
        std::size_t next;
    } replaying{this, &alive, &children, &failure, 0};
    ChildChangeReplay::Steps steps;
    steps.insert = [state = &replaying](std::size_t at, std::size_t content) {
        const auto& children = *state->children;
        BaseObject* child = state->next < children.size() ? children[state->next].get() : nullptr;
        ++state->next;
        if (*state->alive && state->sequence->m_steps.insert)
            state->failure->run([&] { state->sequence->m_steps.insert(at, content, child); });
    };
    steps.remove = [state = &replaying](std::size_t at) {
        if (*state->alive && state->sequence->m_steps.remove)
            state->failure->run([&] { state->sequence->m_steps.remove(at); });
    };
    steps.move = [state = &replaying](std::size_t from, std::size_t to) {
        if (*state->alive && state->sequence->m_steps.move)
            state->failure->run([&] { state->sequence->m_steps.move(from, to); });
    };
    if (fill)
        ChildChangeReplay::insertAll(children.size(), steps);
    else
        ChildChangeReplay::replay(changes, steps);
    return finished();
}

} // namespace Ptv::Data
