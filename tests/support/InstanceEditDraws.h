// What the random testers of instance nodes share: a seed's draws and
// uids, every recorded edit of a list (each public call of
// data/ContainerListBase.h taking a ModificationContext; the instances'
// check, scripts/check-instance-edits.sh, reads their names from
// `listEdits` below), the weighted draw of a table's row, the frames an
// edit is run in (plain, nested, nested and failing, cancelled after its
// delivery, undone, redone; and, run first now and then, failed by a
// throwing listener, nested in a failing edit after its delivery) with what
// each frame promises of the data, and a seed's steps.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include "core/ICommand.h"
#include "core/IUndoableCommand.h"
#include "data/CommandDataModification.h"
#include "data/ContainerList.h"
#include "data/ContainerListBase.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ContentObjectBase.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/data/DataController.h"
#include "support/SeedExploration.h"
#include "support/ThrowingDataListener.h"

namespace InstanceEditDraws {

using Ptv::Data::BaseObject;
using Ptv::Data::ContainerListBase;
using Ptv::Data::ModificationContext;

/// The frames an edit runs in; `frames` holds those a random tester's step
/// draws its frame from, in this order, `everyFrame` every one, and
/// `frameName` names each. Beside those of `frames`: the edit delivered to
/// a listener that throws (the command takes it back, through its undo
/// history), and the edit nested, delivered, in a nested edit that then
/// fails (taken back with it); a step's edit is now and then run in one of
/// them first.
enum class Frame {
    Plain,
    Nested,
    NestedFailing,
    CancelledAfterDelivery,
    Undone,
    Redone,
    FailedByAListener,
    NestedInAFailingEditAfterDelivery
};
constexpr Frame frames[] = {Frame::Plain,  Frame::Nested, Frame::NestedFailing, Frame::CancelledAfterDelivery,
                            Frame::Undone, Frame::Redone};
/// The frames a step's edit is now and then run in first, before the frame
/// drawn from `frames` (drawn apart from the seed's draws: each takes the
/// edit back, and the seed's draws are put back after it, so that the
/// seeds' steps stay as they were).
constexpr Frame failingFirstFrames[] = {Frame::FailedByAListener, Frame::NestedInAFailingEditAfterDelivery};
constexpr Frame everyFrame[] = {Frame::Plain,
                                Frame::Nested,
                                Frame::NestedFailing,
                                Frame::CancelledAfterDelivery,
                                Frame::Undone,
                                Frame::Redone,
                                Frame::FailedByAListener,
                                Frame::NestedInAFailingEditAfterDelivery};
inline const char* frameName(Frame frame)
{
    static const char* const names[] = {"plain",
                                        "nested",
                                        "nested and failing",
                                        "cancelled after delivery",
                                        "undone",
                                        "redone",
                                        "failed by a throwing listener",
                                        "nested in a failing edit, after delivery"};
    const auto index = std::size_t(frame);
    return index < std::size(names) ? names[index] : "?";
}

/// The uids a seed draws, the same whenever and after whatever it runs:
/// they read the clock and a counter of the process, held still and reset
/// for the scope.
class FixedUids
{
public:
    FixedUids()
    {
        Ptv::MVXData::UidGenerator::setClock([] { return std::int64_t(1000000000); });
        Ptv::MVXData::UidGenerator::resetCounter();
    }
    ~FixedUids() { Ptv::MVXData::UidGenerator::setClock({}); }
    FixedUids(const FixedUids&) = delete;
    FixedUids& operator=(const FixedUids&) = delete;
};

/// The random draws of a seed and the state a frame needs of the world
/// that a tester edits; the uids stay fixed while it stands (it is the
/// first part of the world made and the last gone).
struct Draws
{
    explicit Draws(unsigned seed)
        : random(seed)
    {
    }
    Draws(const Draws&) = delete;
    Draws& operator=(const Draws&) = delete;
    std::size_t pick(std::size_t count) { return count == 0 ? 0 : std::size_t(random() % count); }
    template <typename T>
    T* any(const std::vector<T*>& items)
    {
        return items.empty() ? nullptr : items[pick(items.size())];
    }
    std::string name(const char* prefix) { return prefix + std::to_string(names++); }

    FixedUids uids;
    std::mt19937 random;
    unsigned names = 0;
    /// Whether the tester's listener edits in the delivery under way (once).
    bool listenerArmed = false;
    /// Set from the moment a failing nested edit returns to the end of the
    /// step: no listener hears its changes in the edit's own context.
    bool afterFailure = false;
    bool heardFailure = false;
    ModificationContext* nestedContext = nullptr;
    /// Whether an undone or redone edit is taken back after another edit
    /// that was cancelled after its delivery (drawn apart from `random`, and
    /// with its draws put back, so that the seeds' steps stay as they were).
    bool undoneAfterCancelled = false;
    /// The frame of `failingFirstFrames` the step's edit is run in before
    /// its own frame (null: none), drawn apart from `random`.
    const Frame* failingFirst = nullptr;
    /// Whether the change a tester's check looks at is the undo of a step
    /// taken several steps back (which brings back the data of before it,
    /// writing nothing of its own).
    bool undone = false;
    /// How many items the step's edit changed (two outputs swapping their
    /// names: two, see `renameOrSwapNames`), each refreshed on its own;
    /// set by the edit, reset by `drawStep`.
    std::size_t itemsEdited = 1;
};

/// Renames the item (through its `identifier`): to a new name of the
/// prefix, or one time in three, when `another` (called then) draws another
/// item, the two swapping their names in the one edit, which then counts
/// two items edited: the two renamed, each followed once in each part of
/// the frame (the edit, its undo, its redo, a rollback). That both hold
/// one name between the two renames is no work of its own: whoever
/// follows items by their names takes every new name once every former
/// one is free, and a road that builds all again for a swap goes over.
template <typename World, typename Item, typename Another>
void renameOrSwapNames(World& world, ModificationContext& context, Item* item, Another another, const char* prefix)
{
    Item* other = item && world.pick(3) == 0 ? another() : nullptr;
    if (other && other != item) {
        const std::string mine = item->identifier.value();
        item->identifier.setValue(context, other->identifier.value());
        other->identifier.setValue(context, mine);
        world.itemsEdited = 2;
    } else if (item) {
        item->identifier.setValue(context, world.name(prefix));
    }
}

/// The items of a list, to draw one of.
template <typename T>
std::vector<T*> itemsOf(const Ptv::Data::ContainerList<T>& list)
{
    std::vector<T*> items;
    for (T* item : list.items())
        items.push_back(item);
    return items;
}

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

/// What moveToList does when a target's other list is the list itself: a
/// move within it, drawn as one between two lists, or nothing.
enum class MoveWithin { Drawn, Skipped };

/// Every recorded edit of a list, by its name in ContainerListBase.
template <typename World, MoveWithin within>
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
        {"clearList", [](World&, ModificationContext& c, ContainerListBase& l, const Target&) {
             Ptv::MVXDataControl::DataController::clearList(c, l);
         }},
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
             if (!other || (within == MoveWithin::Skipped && other == &l))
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

/// A row for each edit of each list target, of the weight `weightOf` gives
/// the target's name.
template <typename World, MoveWithin within = MoveWithin::Skipped>
void addListRows(std::vector<Operation<World>>& rows, const std::vector<ListTarget<World>>& targets,
                 const std::function<int(const std::string&)>& weightOf)
{
    for (const ListTarget<World>& target : targets) {
        for (const auto& [edit, run] : listEdits<World, within>()) {
            rows.push_back({std::string(target.name) + "." + edit, weightOf(target.name),
                            [&target, run = run](World& w, ModificationContext& c) {
                                if (ContainerListBase* list = target.list(w))
                                    run(w, c, *list, target);
                            }});
        }
    }
}

/// The target of that name among the table's.
template <typename World>
const ListTarget<World>& targetNamed(const std::vector<ListTarget<World>>& targets, const std::string& name)
{
    for (const ListTarget<World>& target : targets) {
        if (name == target.name)
            return target;
    }
    throw std::logic_error("no list target " + name);
}

/// The rows of the data controller's package items, made in the list the
/// package's content target gives: graphs, functions, folders and
/// resources named by turns as the instanced item (`instancedName`, taken
/// or free) or afresh, at any place; a ready item of the target's making
/// added under a name made unique (the instanced one's mostly); and a
/// removal of a few of the package's items and of the objects `removable`
/// gives (the place's own objects removed, the others skipped), now and
/// then one given twice.
template <typename World>
void addPackageItemRows(std::vector<Operation<World>>& rows, const ListTarget<World>& content,
                        const std::string& instancedName,
                        const std::function<std::vector<BaseObject*>(World&)>& removable)
{
    using Ptv::MVXDataControl::DataController;
    const auto parentOf = [content](World& w) -> BaseObject* {
        ContainerListBase* list = content.list(w);
        return list ? list->parent() : nullptr;
    };
    const auto nameOf = [instancedName](World& w) {
        return QString::fromStdString(w.pick(2) == 0 ? instancedName : w.name("k"));
    };
    const auto placeOf = [content](World& w) -> std::uint64_t {
        ContainerListBase* list = content.list(w);
        return !list || w.pick(3) == 0 ? DataController::AppendIndex : w.pick(list->size() + 1);
    };
    rows.push_back({"DataController::createGraph", 1, [=](World& w, ModificationContext& c) {
                        if (BaseObject* parent = parentOf(w)) {
                            const QString name = nameOf(w);
                            DataController::createGraph(c, *parent, name, QStringLiteral("made"), placeOf(w));
                        }
                    }});
    rows.push_back({"DataController::createFunction", 1, [=](World& w, ModificationContext& c) {
                        if (BaseObject* parent = parentOf(w)) {
                            const QString name = nameOf(w);
                            DataController::createFunction(c, *parent, name, QStringLiteral("made"), placeOf(w));
                        }
                    }});
    rows.push_back({"DataController::createGroup", 1, [=](World& w, ModificationContext& c) {
                        if (BaseObject* parent = parentOf(w)) {
                            const QString name = nameOf(w);
                            DataController::createGroup(c, *parent, name, QStringLiteral("made"), placeOf(w));
                        }
                    }});
    rows.push_back({"DataController::createResource", 1, [=](World& w, ModificationContext& c) {
                        if (BaseObject* parent = parentOf(w)) {
                            const QString name = nameOf(w);
                            DataController::createResource(c, *parent, name, "bitmap", "png",
                                                           QStringLiteral("made.png"), placeOf(w));
                        }
                    }});
    // Its file is not there: nothing is made.
    rows.push_back({"DataController::createLinkedResource", 1, [=](World& w, ModificationContext& c) {
                        if (BaseObject* parent = parentOf(w)) {
                            const QString name = nameOf(w);
                            DataController::createLinkedResource(c, *parent, name, "bitmap", "png",
                                                                 QStringLiteral("made.png"),
                                                                 QStringLiteral("/nonexistent/made.png"), placeOf(w));
                        }
                    }});
    rows.push_back({"DataController::createEmbeddedResource", 1, [=](World& w, ModificationContext& c) {
                        if (BaseObject* parent = parentOf(w)) {
                            const QString name = nameOf(w);
                            DataController::createEmbeddedResource(c, *parent, name, "bitmap", "png",
                                                                   QByteArray("bytes"), placeOf(w));
                        }
                    }});
    rows.push_back({"DataController::addWithUniqueIdentifier", 2, [=](World& w, ModificationContext& c) {
                        BaseObject* parent = parentOf(w);
                        if (!parent)
                            return;
                        BaseObject* made = content.make(w);
                        auto* item = dynamic_cast<Ptv::MVXData::Content::ContentObjectBase*>(made);
                        if (!item) {
                            delete made;
                            return;
                        }
                        if (w.pick(3) != 0)
                            item->identifier.setValueNoHistory(instancedName);
                        DataController::addWithUniqueIdentifier(c, *parent, item);
                    }});
    rows.push_back({"DataController::removeBoxesInContext", 3, [=](World& w, ModificationContext& c) {
                        std::vector<BaseObject*> candidates = removable(w);
                        if (ContainerListBase* list = content.list(w)) {
                            for (std::size_t i = 0; i < list->size(); ++i)
                                candidates.push_back(list->at(i));
                        }
                        QList<DataController::ObjectBox> boxes;
                        for (std::size_t i = 0, n = 1 + w.pick(3); i < n && !candidates.empty(); ++i)
                            boxes.push_back(DataController::ObjectBox(w.any(candidates)));
                        if (!boxes.empty() && w.pick(4) == 0)
                            boxes.push_back(boxes.front());
                        DataController::removeBoxesInContext(c, boxes);
                    }});
}

/// The outer edit of the nested frames: the package's description grows by
/// a "+", a step of its own.
inline std::function<void(ModificationContext&)> descriptionGrows(Ptv::MVXData::Content::Package* package)
{
    return [package](ModificationContext& context) { package->desc.setValue(context, package->desc.value() + "+"); };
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

/// The names of a table's rows, in its order.
template <typename World>
std::vector<std::string> rowNames(const std::vector<Operation<World>>& table)
{
    std::vector<std::string> names;
    for (const Operation<World>& operation : table)
        names.push_back(operation.name);
    return names;
}

/// A step's draws: a row of the table and a frame, and the step named for
/// a failure.
template <typename World>
struct Step
{
    const Operation<World>& operation;
    Frame frame;
    std::string what;
};

/// Draws a step: its row, its frame and whether the listener edits in the
/// delivery (armed here, once `follow` let it listen to what it edits now).
template <typename World, typename Listener>
Step<World> drawStep(World& world, const std::vector<Operation<World>>& table, Listener& listener, unsigned seed,
                     std::size_t number)
{
    const Operation<World>& operation = drawRow(world, table);
    const Frame frame = frames[world.pick(std::size(frames))];
    world.itemsEdited = 1;
    listener.follow();
    world.listenerArmed = world.pick(3) == 0;
    world.undoneAfterCancelled = (frame == Frame::Undone || frame == Frame::Redone)
        && ((seed * 2654435761u) ^ (unsigned(number) * 2246822519u)) % 3 == 0;
    // One step in eight, half of them in each frame (none under
    // INSTANCE_EDITS_NO_FIRST_FRAME: the steps of a seed then read as they
    // do with them, since the first frames leave its draws alone).
    const unsigned first = ((seed * 0x27D4EB2Fu) ^ (unsigned(number) * 0x165667B1u)) * 0x9E3779B1u;
    static const bool none = std::getenv("INSTANCE_EDITS_NO_FIRST_FRAME") != nullptr;
    world.failingFirst = !none && (first >> 24) % 8 == 0
        ? &failingFirstFrames[(first >> 20) % std::size(failingFirstFrames)]
        : nullptr;
    return {operation, frame,
            "seed " + std::to_string(seed) + " step " + std::to_string(number) + ": " + operation.name + " ("
                + frameName(frame) + (world.undoneAfterCancelled ? " after an edit cancelled after its delivery" : "")
                + (world.failingFirst ? std::string(", first ") + frameName(*world.failingFirst) : std::string())
                + (world.listenerArmed ? ", a listener editing" : "") + ")"};
}

/// How many steps ran in each frame of `everyFrame` in this process (a
/// step's first frame counted too), by the frame's place there.
inline std::vector<std::size_t>& framesMet()
{
    static std::vector<std::size_t> met(std::size(everyFrame));
    return met;
}

/// The frames of `everyFrame` that no step ran in since `framesMet` was
/// cleared (set to zeros): a tester's fixed seeds are to run each; and the
/// count of each, named.
inline std::vector<std::string> framesNotMet()
{
    std::vector<std::string> missing;
    for (const Frame frame : everyFrame) {
        if (framesMet()[std::size_t(frame)] == 0)
            missing.push_back(frameName(frame));
    }
    return missing;
}
inline std::string framesMetText()
{
    std::string text;
    for (const Frame frame : everyFrame)
        text += std::string(text.empty() ? "" : ", ") + frameName(frame) + " "
            + std::to_string(framesMet()[std::size_t(frame)]);
    return text;
}
inline void clearFramesMet()
{
    std::fill(framesMet().begin(), framesMet().end(), 0);
}

/// Runs the edit in the frame through the services' modifier and command
/// manager (the outer edits of the nested frames also make `outer`, a step
/// of their own); the listener stays armed for the first delivery only.
/// `betweenParts` (when given) is called between the parts of a frame that
/// makes an edit and takes it back: after the edit or its delivery, after
/// its undo. Returns what broke of the frame's promise (`dataText` of the
/// data compared): taken back as before, redone as made. `standing` (when
/// given) is set to the command of the frame's edit when the edit stands at
/// the frame's end (null when none does).
template <typename Services>
std::string runInFrame(Services& services, Draws& world, Frame frame,
                       const std::function<void(ModificationContext&)>& edit,
                       const std::function<void(ModificationContext&)>& outer,
                       const std::function<std::string()>& dataText,
                       const std::function<void()>& betweenParts = {},
                       QSharedPointer<Ptv::Core::IUndoableCommand>* standing = nullptr)
{
    const std::string before = dataText();
    const auto lastExecuted = [&services] {
        return services.executed.isEmpty()
            ? QSharedPointer<Ptv::Core::IUndoableCommand>()
            : services.executed.last().template dynamicCast<Ptv::Core::IUndoableCommand>();
    };
    if (standing)
        standing->reset();
    ++framesMet()[std::size_t(frame)];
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
    // The outer edit and the edit nested in it, delivered, then cancelled.
    const auto cancelledAfterDelivery = [&] {
        services.modifier->executeModification(
            [&](ModificationContext& context) {
                outer(context);
                services.commands->execute(nested(true));
                world.listenerArmed = false;
                if (betweenParts)
                    betweenParts();
                context.cancel();
                return false;
            },
            QStringLiteral("Cancelled"));
    };
    services.executed.clear();
    switch (frame) {
    case Frame::Plain:
        plain(edit);
        world.listenerArmed = false;
        if (standing)
            *standing = lastExecuted();
        return {};
    case Frame::Nested:
    case Frame::NestedFailing:
        plain([&](ModificationContext& context) {
            outer(context);
            services.commands->execute(nested(frame == Frame::Nested));
        });
        world.listenerArmed = false;
        if (standing)
            *standing = lastExecuted();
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
        cancelledAfterDelivery();
        world.listenerArmed = false;
        if (dataText() != before)
            return "the edit cancelled after delivery left the data otherwise than before it:\n" + dataText()
                + "against\n" + before;
        return {};
    case Frame::FailedByAListener: {
        // Last to hear every change of the tree.
        TestSupport::ThrowingDataListener thrower;
        thrower.beforeThrowing = betweenParts;
        Ptv::Data::BaseObject* root = services.packages->getRoot().get();
        root->addListener(thrower);
        bool failed = false;
        try {
            // Through the services' own edit where they have one: it keeps
            // what they count of the commands under way as it was when a
            // command throws (a throwing command announces no end).
            if constexpr (requires { services.edit(edit); })
                services.edit(edit);
            else
                plain(edit);
        } catch (const std::runtime_error&) {
            failed = true;
        }
        if (services.packages->getRoot().get() == root)
            root->removeListener(&thrower);
        world.listenerArmed = false;
        if (!failed && thrower.thrown > 0)
            return "the edit a listener failed was not reported as failed";
        if (dataText() != before)
            return "the edit a listener failed left the data otherwise than before it:\n" + dataText() + "against\n"
                + before;
        return {};
    }
    case Frame::NestedInAFailingEditAfterDelivery:
        plain([&](ModificationContext& context) {
            outer(context);
            services.commands->execute(Ptv::Core::ICommand::SPtr(new Ptv::Data::CommandDataModification(
                [&](ModificationContext&) {
                    services.commands->execute(nested(true));
                    world.listenerArmed = false;
                    if (betweenParts)
                        betweenParts();
                    return false;
                },
                QStringLiteral("Failing"))));
        });
        world.listenerArmed = false;
        if (standing)
            *standing = lastExecuted();
        if (dataText() != before)
            return "the edit nested in a failing edit left the data otherwise than before it:\n" + dataText()
                + "against\n" + before;
        return {};
    case Frame::Undone:
    case Frame::Redone: {
        plain(edit);
        world.listenerArmed = false;
        const std::string made = dataText();
        const QSharedPointer<Ptv::Core::IUndoableCommand> command = lastExecuted();
        if (!command)
            return {};
        // Another edit of the row, cancelled after its delivery, before the
        // edit is taken back: the undo then follows a rollback.
        if (std::exchange(world.undoneAfterCancelled, false)) {
            const std::mt19937 draws = world.random;
            const unsigned names = world.names;
            cancelledAfterDelivery();
            world.random = draws;
            world.names = names;
            if (dataText() != made)
                return "an edit cancelled after its delivery left the data otherwise than the edit before it made "
                       "it:\n"
                    + dataText() + "against\n" + made;
        }
        // The undo, then in the redone frame the redo, each after a call of
        // betweenParts.
        for (const bool redo : {false, true}) {
            if (redo && frame == Frame::Undone)
                break;
            if (betweenParts)
                betweenParts();
            const std::string done = redo ? "redone" : "undone";
            if (!(redo ? command->redo() : command->undo()))
                return "the edit was not " + done;
            const std::string& expected = redo ? made : before;
            if (dataText() != expected)
                return "the edit " + done + " left the data otherwise than " + (redo ? "the edit made it" : "before it")
                    + ":\n" + dataText() + "against\n" + expected;
        }
        if (standing && frame == Frame::Redone)
            *standing = command;
        return {};
    }
    }
    return {};
}

/// Runs the step's edit first in the frame `drawStep` drew from
/// `failingFirstFrames` (when it drew one), which takes it back, then puts
/// back the seed's draws and names and the listener's arming, so that the
/// step's own frame makes the edit as it would have without; what is taken
/// back must read as before (`runInFrame` tells) and pass `checked` (when
/// given: the tester's check after a step, made before the draws are put
/// back). Returns what broke.
template <typename Services, typename Listener>
std::string runFailingFirst(Services& services, Draws& world, Listener& listener,
                            const std::function<void(ModificationContext&)>& edit,
                            const std::function<void(ModificationContext&)>& outer,
                            const std::function<std::string()>& dataText, const std::function<void()>& betweenParts,
                            const std::function<std::string()>& checked)
{
    if (!world.failingFirst)
        return {};
    const Frame frame = *std::exchange(world.failingFirst, nullptr);
    const std::mt19937 draws = world.random;
    const unsigned names = world.names;
    const bool armed = world.listenerArmed;
    std::string broken = runInFrame(services, world, frame, edit, outer, dataText, betweenParts);
    // The check's probes edit too: the listener, armed for the step's own
    // frame, stays still through them, and what they draw is put back too.
    world.listenerArmed = false;
    if (broken.empty() && checked)
        broken = checked();
    world.random = draws;
    world.names = names;
    world.listenerArmed = armed;
    listener.follow();
    return broken.empty() ? broken : std::string("first ") + frameName(frame) + ": " + broken;
}

/// The kinds of taking back several steps that `takeBackSeveral` plays,
/// each named as `takeBackKindsMet` files it.
inline const std::vector<std::string>& takeBackKinds()
{
    static const std::vector<std::string> kinds{
        "one step undone, new edits, redone",      "several steps undone, new edits, redone",
        "several steps undone, some redone first", "undone across an edit cancelled after its delivery"};
    return kinds;
}

/// The kinds `takeBackSeveral` played in this process.
inline std::vector<std::string>& takeBackKindsMet()
{
    static std::vector<std::string> met;
    return met;
}

/// The kinds of `takeBackKinds` not played since `takeBackKindsMet` was
/// cleared: a tester's fixed seeds are to play each.
inline std::vector<std::string> takeBackKindsNotMet()
{
    std::vector<std::string> missing;
    for (const std::string& kind : takeBackKinds()) {
        const auto& met = takeBackKindsMet();
        if (std::find(met.begin(), met.end(), kind) == met.end())
            missing.push_back(kind);
    }
    return missing;
}

/// The edits of a seed not taken back, the latest last (the last four),
/// with the data before and after each, to take several steps back.
struct History
{
    struct Done
    {
        QSharedPointer<Ptv::Core::IUndoableCommand> command;
        std::string operation;
        std::string before;
        std::string after;
        /// The seed's draws and names as the step's edit began, to make it
        /// again with the same draws.
        std::mt19937 draws;
        unsigned names = 0;
        /// Whether an edit cancelled after its delivery came after it.
        bool cancelledAfter = false;
        /// How many items its edit changed (`Draws::itemsEdited`).
        std::size_t itemsEdited = 1;
    };
    static constexpr std::size_t kDepth = 4;
    std::vector<Done> done;

    /// Files the step just run in the frame: the command of its edit that
    /// stands (`runInFrame` tells it), also when the data reads as before
    /// (two items alike swapped), since its undo goes before the earlier
    /// steps' undos all the same; a cancelled edit as a mark on the edit
    /// before it.
    void record(const QSharedPointer<Ptv::Core::IUndoableCommand>& command, Frame frame,
                const std::string& operation, const std::string& before, const std::string& after,
                const std::mt19937& draws, unsigned names, std::size_t itemsEdited = 1)
    {
        if (frame == Frame::CancelledAfterDelivery) {
            if (!done.empty())
                done.back().cancelledAfter = true;
            return;
        }
        if (!command) {
            // A change no command holds: the steps before it cannot be
            // undone past it.
            if (before != after)
                done.clear();
            return;
        }
        // A command that stands is filed even when the text shows no
        // change: a move of two items that read alike is one, and taking
        // back the steps around it without it would misplace them.
        done.push_back({command, operation, before, after, draws, names, false, itemsEdited});
        if (done.size() > kDepth)
            done.erase(done.begin());
    }
};

/// How a step takes several steps back, drawn from the seed and the
/// step's number apart from the seed's draws: none (0), or how many of the
/// last steps are undone, and whether new edits follow the undos (else
/// some of the undone steps are redone first).
struct TakeBack
{
    std::size_t undone = 0;
    bool newEdits = true;
};
inline TakeBack drawTakeBack(unsigned seed, std::size_t number, std::size_t recorded)
{
    const unsigned hash = ((seed * 0x9E3779B1u) ^ (unsigned(number) * 0x85EBCA77u)) * 0xC2B2AE35u;
    if (recorded == 0 || (hash >> 28) % 4 != 0)
        return {};
    return {1 + std::size_t((hash >> 8) % std::min(recorded, History::kDepth)), ((hash >> 4) & 1) == 0};
}

/// Undoes the last `take.undone` steps of the history (each bringing the
/// data back to what it was before its step), then makes new edits (plain):
/// the last step's edit again with the draws it had (an item renamed and
/// removed, both undone, and removed again), now and then followed by one
/// drawn from the table, the seed's draws put back after them so that its
/// steps stay as they were; and undoes them. Or it redoes the first undone
/// steps
/// and undoes them again; then redoes every step it undid, so that the
/// data is as it was. `checked` tells what broke after each undo, redo
/// and new edit, given the name of its step's row. Returns what broke.
template <typename World, typename Services>
std::string takeBackSeveral(World& world, Services& services, History& history, const TakeBack& take,
                            const std::vector<Operation<World>>& table,
                            const std::function<std::string()>& dataText,
                            const std::function<std::string(const std::string&)>& checked)
{
    const std::size_t first = history.done.size() - take.undone;
    const auto note = [](const std::string& kind) {
        auto& met = takeBackKindsMet();
        if (std::find(met.begin(), met.end(), kind) == met.end())
            met.push_back(kind);
    };
    const auto step = [&](History::Done& done, bool redo) -> std::string {
        const std::string what = std::string(redo ? "the redo" : "the undo") + " of " + done.operation
            + " taken back several steps";
        if (!(redo ? done.command->redo() : done.command->undo()))
            return what + " failed";
        const std::string& expected = redo ? done.after : done.before;
        if (dataText() != expected)
            return what + " left the data otherwise than " + (redo ? "the edit made it" : "before it") + ":\n"
                + dataText() + "against\n" + expected;
        world.undone = !redo;
        world.itemsEdited = done.itemsEdited;
        const std::string broken = checked(done.operation);
        world.undone = false;
        return broken.empty() ? broken : what + ": " + broken;
    };
    for (std::size_t at = history.done.size(); at-- > first;) {
        if (at + 1 < history.done.size() && history.done[at].cancelledAfter)
            note(takeBackKinds()[3]);
        if (std::string broken = step(history.done[at], false); !broken.empty())
            return broken;
    }
    if (take.newEdits) {
        note(takeBackKinds()[take.undone == 1 ? 0 : 1]);
        const std::mt19937 draws = world.random;
        const unsigned names = world.names;
        std::vector<History::Done> made;
        const History::Done& last = history.done.back();
        const Operation<World>* again = nullptr;
        for (const Operation<World>& row : table) {
            if (row.name == last.operation)
                again = &row;
        }
        const bool drawnToo = world.pick(2) == 0;
        world.random = last.draws;
        world.names = last.names;
        for (const bool drawn : {false, true}) {
            if (drawn && !drawnToo)
                break;
            if (drawn) {
                world.random = draws;
                world.names = std::max(names, world.names);
            }
            if (!drawn && !again)
                continue;
            const Operation<World>& operation = drawn ? drawRow(world, table) : *again;
            const std::string before = dataText();
            services.executed.clear();
            world.itemsEdited = 1;
            services.modifier->executeModification(
                [&](ModificationContext& context) {
                    operation.run(world, context);
                    return true;
                },
                QStringLiteral("Edit"));
            world.listenerArmed = false;
            // Taken before the check, whose probes run commands of their own.
            History::Done done;
            done.operation = operation.name;
            done.before = before;
            done.after = dataText();
            done.itemsEdited = world.itemsEdited;
            if (!services.executed.isEmpty())
                done.command = services.executed.last().template dynamicCast<Ptv::Core::IUndoableCommand>();
            if (done.command)
                made.push_back(std::move(done));
            const std::string broken = checked(operation.name);
            if (!broken.empty())
                return "a new edit, " + operation.name + ", after steps undone: " + broken;
        }
        world.random = draws;
        world.names = names;
        for (auto done = made.rbegin(); done != made.rend(); ++done) {
            if (std::string broken = step(*done, false); !broken.empty())
                return broken;
        }
    } else if (take.undone > 1) {
        note(takeBackKinds()[2]);
        const std::size_t some = first + take.undone / 2;
        for (std::size_t at = first; at < some; ++at) {
            if (std::string broken = step(history.done[at], true); !broken.empty())
                return broken;
        }
        for (std::size_t at = some; at-- > first;) {
            if (std::string broken = step(history.done[at], false); !broken.empty())
                return broken;
        }
    }
    for (std::size_t at = first; at < history.done.size(); ++at) {
        if (std::string broken = step(history.done[at], true); !broken.empty())
            return broken;
    }
    return {};
}

/// Makes `steps` steps from the seed, each a row of the table in a frame
/// (the outer edit `outer`), now and then with the listener editing; after
/// each, `checked` tells what broke (empty: nothing) and `stateSize` how
/// large the state is. Ends at the first failure. INSTANCE_EDITS_DEBUG
/// prints each step and the data before it (and after a failing one).
template <typename World, typename Services, typename Listener>
TestSupport::SeedRun runSteps(World& world, Services& services, Listener& listener, unsigned seed, std::size_t steps,
                              const std::vector<Operation<World>>& table,
                              const std::function<void(ModificationContext&)>& outer,
                              const std::function<std::string()>& dataText,
                              const std::function<std::string()>& checked,
                              const std::function<std::size_t()>& stateSize)
{
    TestSupport::SeedRun run;
    // Held here, so that its commands go before the world's data.
    History history;
    const bool debug = std::getenv("INSTANCE_EDITS_DEBUG") != nullptr;
    for (std::size_t number = 0; number < steps; ++number) {
        const Step<World> step = drawStep(world, table, listener, seed, number);
        if (debug)
            std::fprintf(stderr, "%s\n%s\n", step.what.c_str(), dataText().c_str());
        const auto edit = [&](ModificationContext& context) { step.operation.run(world, context); };
        std::string broken = runFailingFirst(services, world, listener, edit, outer, dataText, {}, checked);
        const std::string before = dataText();
        const std::mt19937 draws = world.random;
        const unsigned names = world.names;
        QSharedPointer<Ptv::Core::IUndoableCommand> standing;
        if (broken.empty())
            broken = runInFrame(services, world, step.frame, edit, outer, dataText, {}, &standing);
        world.listenerArmed = false;
        if (broken.empty())
            history.record(standing, step.frame, step.operation.name, before, dataText(), draws, names,
                           world.itemsEdited);
        if (broken.empty())
            broken = checked();
        if (broken.empty()) {
            const TakeBack take = drawTakeBack(seed, number, history.done.size());
            if (take.undone > 0)
                broken = takeBackSeveral(world, services, history, take, table, dataText,
                                         [&checked](const std::string&) { return checked(); });
        }
        run.largestState = std::max(run.largestState, stateSize());
        run.steps = number + 1;
        if (!broken.empty()) {
            if (debug)
                std::fprintf(stderr, "%s: after\n%s\n", step.what.c_str(), dataText().c_str());
            run.failure = step.what + ": " + broken;
            return run;
        }
    }
    return run;
}

} // namespace InstanceEditDraws
