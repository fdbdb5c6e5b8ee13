// What the random testers of instance nodes of the MDL and module layers
// share: a seed's draws, every recorded edit of a list (each public call
// of data/ContainerListBase.h taking a ModificationContext; the
// instances' check, scripts/check-instance-edits.sh, reads their names
// from `listEdits` below) and the frames an edit is run in (plain,
// nested, nested and failing, cancelled after its delivery, undone,
// redone), with what each frame promises of the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <QSharedPointer>
#include <QString>

#include "core/ICommand.h"
#include "core/IUndoableCommand.h"
#include "data/CommandDataModification.h"
#include "data/ContainerListBase.h"
#include "data/ModificationContext.h"

namespace InstanceEditDraws {

using Ptv::Data::BaseObject;
using Ptv::Data::ContainerListBase;
using Ptv::Data::ModificationContext;

/// The random draws of a seed and the state a frame needs of the world
/// that a tester edits.
struct Draws
{
    explicit Draws(unsigned seed)
        : random(seed)
    {
    }
    std::size_t pick(std::size_t count) { return count == 0 ? 0 : std::size_t(random() % count); }
    template <typename T>
    T* any(const std::vector<T*>& items)
    {
        return items.empty() ? nullptr : items[pick(items.size())];
    }
    std::string name(const char* prefix) { return prefix + std::to_string(names++); }

    std::mt19937 random;
    unsigned names = 0;
    /// Whether the tester's listener edits in the delivery under way (once).
    bool listenerArmed = false;
    /// Set from the moment a failing nested edit returns to the end of the
    /// step: no listener hears its changes in the edit's own context.
    bool afterFailure = false;
    bool heardFailure = false;
    ModificationContext* nestedContext = nullptr;
};

/// A list the edits of lists are made on: the list and the one moves to
/// another list go to (null: none), and a maker of a new child.
template <typename World>
struct ListTarget
{
    const char* name;
    std::function<ContainerListBase*(World&)> list;
    std::function<ContainerListBase*(World&)> other;
    std::function<BaseObject*(World&)> make;
};

template <typename World>
using ListEdit = std::function<void(World&, ModificationContext&, ContainerListBase&, const ListTarget<World>&)>;

/// Every recorded edit of a list, by its name in ContainerListBase.
template <typename World>
const std::vector<std::pair<const char*, ListEdit<World>>>& listEdits()
{
    using Target = ListTarget<World>;
    static const std::vector<std::pair<const char*, ListEdit<World>>> edits{
        {"pushBack", [](World& w, ModificationContext& c, ContainerListBase& l, const Target& t) {
             l.pushBack(c, t.make(w));
         }},
        // Each draw is a statement of its own: the order in which a call's
        // arguments are evaluated is the compiler's.
        {"insert", [](World& w, ModificationContext& c, ContainerListBase& l, const Target& t) {
             const std::size_t at = w.pick(l.size() + 1);
             l.insert(c, at, t.make(w));
         }},
        {"insertRange", [](World& w, ModificationContext& c, ContainerListBase& l, const Target& t) {
             std::vector<BaseObject*> children;
             for (std::size_t i = 0, n = 1 + w.pick(3); i < n; ++i)
                 children.push_back(t.make(w));
             l.insertRange(c, w.pick(l.size() + 1), children);
         }},
        {"erase", [](World& w, ModificationContext& c, ContainerListBase& l, const Target&) {
             if (l.empty())
                 return;
             const std::size_t first = w.pick(l.size());
             auto at = l.begin();
             std::advance(at, std::ptrdiff_t(first));
             if (w.pick(2) == 0) {
                 l.erase(c, at);
                 return;
             }
             auto last = at;
             std::advance(last, std::ptrdiff_t(1 + w.pick(l.size() - first)));
             l.erase(c, first, at, last);
         }},
        {"eraseRange", [](World& w, ModificationContext& c, ContainerListBase& l, const Target&) {
             if (l.empty())
                 return;
             const std::size_t first = w.pick(l.size());
             l.eraseRange(c, first, 1 + w.pick(l.size() - first));
         }},
        {"eraseObject", [](World& w, ModificationContext& c, ContainerListBase& l, const Target&) {
             if (!l.empty())
                 l.eraseObject(c, l.at(w.pick(l.size())));
         }},
        {"remove", [](World& w, ModificationContext& c, ContainerListBase& l, const Target&) {
             if (!l.empty())
                 l.remove(c, l.at(w.pick(l.size())));
         }},
        {"clear", [](World&, ModificationContext& c, ContainerListBase& l, const Target&) { l.clear(c); }},
        {"move", [](World& w, ModificationContext& c, ContainerListBase& l, const Target&) {
             if (l.size() < 2)
                 return;
             const std::size_t from = w.pick(l.size());
             l.move(c, from, std::int32_t(w.pick(l.size())) - std::int32_t(from));
         }},
        {"moveBefore", [](World& w, ModificationContext& c, ContainerListBase& l, const Target&) {
             if (l.size() < 2)
                 return;
             auto element = l.begin();
             std::advance(element, std::ptrdiff_t(w.pick(l.size())));
             auto position = l.begin();
             std::advance(position, std::ptrdiff_t(w.pick(l.size() + 1)));
             if (position != element)
                 l.moveBefore(c, element, position);
         }},
        {"moveToList", [](World& w, ModificationContext& c, ContainerListBase& l, const Target& t) {
             ContainerListBase* other = t.other(w);
             if (!other || other == &l)
                 return;
             // Into the list or out of it, by turns.
             ContainerListBase* source = w.pick(2) == 0 ? &l : other;
             ContainerListBase* target = source == &l ? other : &l;
             if (source->empty())
                 return;
             const std::size_t from = w.pick(source->size());
             const std::size_t to = w.pick(target->size() + 1);
             ContainerListBase::moveToList(c, *source, from, *target, to);
         }},
    };
    return edits;
}

/// An edit of a table: its name and what it does inside the frame's
/// context.
template <typename World>
struct Operation
{
    std::string name;
    int weight;
    std::function<void(World&, ModificationContext&)> run;
};

/// A row for each edit of each list target.
template <typename World>
void addListRows(std::vector<Operation<World>>& rows, const std::vector<ListTarget<World>>& targets,
                 const std::function<int(const std::string&)>& weightOf)
{
    for (const ListTarget<World>& target : targets) {
        for (const auto& [edit, run] : listEdits<World>()) {
            rows.push_back({std::string(target.name) + "." + edit, weightOf(target.name),
                            [&target, run = run](World& w, ModificationContext& c) {
                                if (ContainerListBase* list = target.list(w))
                                    run(w, c, *list, target);
                            }});
        }
    }
}

/// A row drawn by its weight.
template <typename World>
const Operation<World>& drawRow(World& world, const std::vector<Operation<World>>& table)
{
    int weights = 0;
    for (const Operation<World>& operation : table)
        weights += operation.weight;
    int drawn = int(world.pick(std::size_t(weights)));
    for (const Operation<World>& candidate : table) {
        if ((drawn -= candidate.weight) < 0)
            return candidate;
    }
    return table.front();
}

enum class Frame { Plain, Nested, NestedFailing, CancelledAfterDelivery, Undone, Redone };
constexpr Frame frames[] = {Frame::Plain,  Frame::Nested, Frame::NestedFailing, Frame::CancelledAfterDelivery,
                            Frame::Undone, Frame::Redone};
inline const char* frameName(Frame frame)
{
    switch (frame) {
    case Frame::Plain:
        return "plain";
    case Frame::Nested:
        return "nested";
    case Frame::NestedFailing:
        return "nested and failing";
    case Frame::CancelledAfterDelivery:
        return "cancelled after delivery";
    case Frame::Undone:
        return "undone";
    case Frame::Redone:
        return "redone";
    }
    return "?";
}

/// Runs the edit in the frame through the services' modifier and command
/// manager (the outer edits of the nested frames also make `outer`, a step
/// of their own); the listener stays armed for the first delivery only.
/// Returns what broke of the frame's promise (`dataText` of the data
/// compared): taken back as before, redone as made.
template <typename Services>
std::string runInFrame(Services& services, Draws& world, Frame frame,
                       const std::function<void(ModificationContext&)>& edit,
                       const std::function<void(ModificationContext&)>& outer,
                       const std::function<std::string()>& dataText)
{
    const std::string before = dataText();
    const auto plain = [&](const std::function<void(ModificationContext&)>& change) {
        services.modifier->executeModification(
            [&change](ModificationContext& context) {
                change(context);
                return true;
            },
            QStringLiteral("Edit"));
    };
    const auto nested = [&](bool holds) {
        return Ptv::Core::ICommand::SPtr(new Ptv::Data::CommandDataModification(
            [&edit, holds, &world](ModificationContext& inner) {
                world.nestedContext = &inner;
                edit(inner);
                world.nestedContext = nullptr;
                world.afterFailure = !holds;
                return holds;
            },
            QStringLiteral("Nested")));
    };
    services.executed.clear();
    switch (frame) {
    case Frame::Plain:
        plain(edit);
        world.listenerArmed = false;
        return {};
    case Frame::Nested:
    case Frame::NestedFailing:
        plain([&](ModificationContext& context) {
            outer(context);
            services.commands->execute(nested(frame == Frame::Nested));
        });
        world.listenerArmed = false;
        world.afterFailure = false;
        if (world.heardFailure) {
            world.heardFailure = false;
            return "a listener heard a change of the failing nested edit in the edit's own context";
        }
        if (frame == Frame::NestedFailing && dataText() != before)
            return "the failing nested edit left the data otherwise than before it:\n" + dataText() + "against\n"
                + before;
        return {};
    case Frame::CancelledAfterDelivery:
        services.modifier->executeModification(
            [&](ModificationContext& context) {
                outer(context);
                services.commands->execute(nested(true));
                world.listenerArmed = false;
                context.cancel();
                return false;
            },
            QStringLiteral("Cancelled"));
        world.listenerArmed = false;
        if (dataText() != before)
            return "the edit cancelled after delivery left the data otherwise than before it:\n" + dataText()
                + "against\n" + before;
        return {};
    case Frame::Undone:
    case Frame::Redone: {
        plain(edit);
        world.listenerArmed = false;
        const std::string made = dataText();
        const QSharedPointer<Ptv::Core::IUndoableCommand> command =
            services.executed.isEmpty() ? QSharedPointer<Ptv::Core::IUndoableCommand>()
                                        : services.executed.last().template dynamicCast<Ptv::Core::IUndoableCommand>();
        if (!command)
            return {};
        if (!command->undo())
            return "the edit was not undone";
        if (dataText() != before)
            return "the edit undone left the data otherwise than before it:\n" + dataText() + "against\n" + before;
        if (frame == Frame::Undone)
            return {};
        if (!command->redo())
            return "the edit redone left the data otherwise than the edit made it";
        if (dataText() != made)
            return "the edit redone left the data otherwise than the edit made it";
        return {};
    }
    }
    return {};
}

} // namespace InstanceEditDraws
