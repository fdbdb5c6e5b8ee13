/*
 * Keeps a vector of usage controllers in step with a usage list and replaces that list on request.
 * `set` touches only the data: it runs an edit, and the vector changes when the list's message
 * reaches `onUsagesMessage`. That hands the changes to `m_sequence`, which replays them through
 * the steps built by `usageSteps`; each step alters the vector and announces its own change.
 * `usagesChanged` closes a completed replay.
 */
#include "mvxdatacontrol/graph/UsagesController.h"

#include <QObject>
#include <QScopeGuard>

#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Usage.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Ptv::MVXDataControl {

UsagesController::UsagesController(const Ptv::Data::DataPointerBox<UsageList>& usages)
    : m_usages(usages)
    , m_sequence(usageSteps())
{
    m_listener.connect(this, &UsagesController::onUsagesMessage);
    if (UsageList* list = m_usages.get()) {
        // With an empty box nothing is listened to and the vector stays empty.
        list->addListener(m_listener);
        m_controllers.reserve(list->size());
        for (Ptv::Data::BaseObject* child : *list)
            m_controllers.push_back(new UsageController(static_cast<Ptv::MVXData::Content::Usage*>(child)));
    }
}

UsagesController::~UsagesController()
{
    for (UsageController* controller : m_controllers)
        delete controller;
}

QList<UsagesController::Usage> UsagesController::get() const
{
    QList<Usage> usages;
    usages.reserve(qsizetype(m_controllers.size()));
    for (const UsageController* controller : m_controllers)
        usages.append(controller->getUsage());
    return usages;
}

void UsagesController::set(const QList<Usage>& usages)
{
    std::vector<DataController::UsageRecord> records;
    records.reserve(std::size_t(usages.size()));
    for (const Usage& usage : usages)
        records.push_back({usage.name, usage.components, usage.colorSpace});
    // The edit captures the box and the records by value, not `this` or a raw pointer, so it looks
    // the list up when it runs and answers false if the list is gone.
    const Ptv::Data::DataPointerBox<UsageList> list = m_usages;
    GraphEdits::run(
        [list, records](Ptv::Data::ModificationContext& context) {
            UsageList* target = list.get();
            return target && DataController::setUsages(context, *target, records);
        },
        QObject::tr("Set usages"));
}

Ptv::Data::ChildChangeSequence::Steps UsagesController::usageSteps()
{
    Ptv::Data::ChildChangeSequence::Steps steps;
    steps.insert = [this](std::size_t at, std::size_t, Ptv::Data::BaseObject* child) {
        auto* controller = new UsageController(
            Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Usage>(static_cast<Ptv::MVXData::Content::Usage*>(child)));
        // The entry goes in before the announcement, so a slot that reads the controllers finds
        // the new one at `at`.
        m_controllers.insert(m_controllers.begin() + std::ptrdiff_t(at), controller);
        usageInserted(controller, at);
    };
    steps.remove = [this](std::size_t at) {
        if (at >= m_controllers.size())
            return;
        UsageController* controller = m_controllers[at];
        // A slot that destroys this controller deletes the usage's with
        // the others; the entry goes also when a slot throws.
        const Ptv::Core::LifeGuard alive(m_life);
        // Declared after `alive`, so it is destroyed first and can still ask the guard. It runs
        // when `usageRemoved` returns or throws, which keeps the entry and its controller valid
        // while slots look at them.
        const auto drop = qScopeGuard([this, &alive, at, controller] {
            if (!alive)
                return;
            m_controllers.erase(m_controllers.begin() + std::ptrdiff_t(at));
            delete controller;
        });
        usageRemoved(controller, at);
    };
    steps.move = [this](std::size_t from, std::size_t to) {
        if (from >= m_controllers.size() || to >= m_controllers.size())
            return;
        UsageController* controller = m_controllers[from];
        // `to` is the index after the entry was taken out: moving 0 to 2 in A, B, C leaves B, C,
        // then gives B, C, A. As `to` was below the old size, it is at most the end of the
        // shortened vector.
        m_controllers.erase(m_controllers.begin() + std::ptrdiff_t(from));
        m_controllers.insert(m_controllers.begin() + std::ptrdiff_t(to), controller);
        usageMoved(controller, from, to);
    };
    return steps;
}

void UsagesController::onUsagesMessage(const Ptv::Data::DataMessage& message)
{
    UsageList* list = m_usages.get();
    if (!list)
        return;
    // A change that a slot makes meanwhile waits for this one; the replay
    // that brings it in announces the end of both.
    if (m_sequence.replay(*list, message.changes) != Ptv::Data::ChildChangeSequence::Replayed)
        return;
    usagesChanged();
}

} // namespace Ptv::MVXDataControl
