#include "moduledatacontrol/ModuleGraphIOListener.h"

#include <iterator>

#include "core/ComponentsTable.h"
#include "data/ChildChangeReplay.h"
#include "data/DataMessage.h"
#include "data/DataModifierAsync.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldata/content/MDLIO.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "moduledatacontrol/ModuleNodeController.h"

namespace Zel::ModuleDataControl {

using Zel::MDLData::Content::MDLIO;

namespace {

const int graphIOMetaType = qRegisterMetaType<ModuleGraphIOListener::GraphIO>();

/// The IO that holds the object (the object itself when it is one); null
/// when it lies in none below the list.
MDLIO* enclosingIO(Ptv::Data::BaseObject* object, const Ptv::Data::BaseObject* list)
{
    for (Ptv::Data::BaseObject* current = object; current && current != list; current = current->parent()) {
        if (auto* io = dynamic_cast<MDLIO*>(current))
            return io;
    }
    return nullptr;
}

} // namespace

const std::string& ModuleGraphIOListener::GraphIO::currentName() const
{
    static const std::string none;
    const MDLIO* object = io.get();
    return object ? object->identifier.value() : none;
}

bool ModuleGraphIOListener::GraphIO::isDead() const
{
    const MDLIO* object = io.get();
    return !object || !object->isAttachedToRoot();
}

ModuleGraphIOListener::ModuleGraphIOListener()
{
    Q_UNUSED(graphIOMetaType);
}

ModuleGraphIOListener::~ModuleGraphIOListener() = default;

void ModuleGraphIOListener::attachToInputs(ModuleGraphController* controller)
{
    Zel::MDLData::Content::MDLGraph* graph = controller ? controller->getGraph() : nullptr;
    if (!graph)
        return;
    m_graphController = controller;
    for (Ptv::Data::BaseObject* io : graph->inputs)
        m_records.push_back(makeRecord(io));
    init(controller, graph->inputs);
}

void ModuleGraphIOListener::attachToOutputs(ModuleGraphController* controller)
{
    Zel::MDLData::Content::MDLGraph* graph = controller ? controller->getGraph() : nullptr;
    if (!graph)
        return;
    m_graphController = controller;
    for (Ptv::Data::BaseObject* io : graph->outputs)
        m_records.push_back(makeRecord(io));
    init(controller, graph->outputs);
}

void ModuleGraphIOListener::init(ModuleGraphController* controller, const Ptv::Data::ContainerListBase& list)
{
    m_graphController = controller;
    auto& watched = const_cast<Ptv::Data::ContainerListBase&>(list);
    m_list = Ptv::Data::DataPointerBox<Ptv::Data::ContainerListBase>(&watched);
    m_bridge.connect(this, &ModuleGraphIOListener::onMessage);
    watched.addListener(m_bridge);
}

ModuleGraphIOListener::GraphIO ModuleGraphIOListener::makeRecord(Ptv::Data::BaseObject* object) const
{
    GraphIO record;
    auto* io = dynamic_cast<MDLIO*>(object);
    if (!io)
        return record;
    if (m_graphController)
        record.nodeController =
            dynamic_cast<ModuleNodeController*>(m_graphController->findNodeController(io->nodeUid.value()));
    record.io = Ptv::Data::DataPointerBox<MDLIO>(io);
    record.name = io->identifier.value();
    return record;
}

ModuleGraphIOListener::GraphIOs::iterator ModuleGraphIOListener::recordAt(std::size_t position)
{
    auto it = m_records.begin();
    for (std::size_t i = 0; i < position && it != m_records.end(); ++i)
        ++it;
    return it;
}

void ModuleGraphIOListener::moveGraphIO(std::size_t oldPos, std::size_t newPos)
{
    const Ptv::Data::ContainerListBase* list = m_list.get();
    // Positions are checked here, before the signed offset is formed: a
    // position past the list must not wrap onto one inside it.
    if (!list || oldPos >= list->size() || newPos >= list->size() || oldPos == newPos)
        return;
    const auto modifier = Ptv::Core::ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>();
    if (!modifier)
        return;
    const Ptv::Data::DataPointerBox<Ptv::Data::ContainerListBase> watched = m_list;
    modifier->executeModification(
        [watched, oldPos, newPos](Ptv::Data::ModificationContext& context) {
            if (Ptv::Data::ContainerListBase* target = watched.get())
                target->move(context, oldPos, std::int32_t(std::int64_t(newPos) - std::int64_t(oldPos)));
            return true;
        },
        QString());
}

const ModuleGraphIOListener::GraphIO* ModuleGraphIOListener::findGraphIOByName(const std::string& name) const
{
    for (const GraphIO& record : m_records) {
        if (!record.isDead() && record.currentName() == name)
            return &record;
    }
    return nullptr;
}

const ModuleGraphIOListener::GraphIO* ModuleGraphIOListener::findGraphIOByNodeUid(std::uint32_t uid) const
{
    for (const GraphIO& record : m_records) {
        if (!record.isDead() && record.nodeController && record.nodeController->getNodeUid() == uid)
            return &record;
    }
    return nullptr;
}

void ModuleGraphIOListener::forgetNodeController(const ModuleNodeController* controller)
{
    for (GraphIO& record : m_records) {
        if (record.nodeController == controller)
            record.nodeController = nullptr;
    }
}

void ModuleGraphIOListener::adoptNodeController(ModuleNodeController* controller)
{
    if (!controller)
        return;
    const std::uint32_t uid = controller->getNodeUid();
    for (GraphIO& record : m_records) {
        const MDLIO* io = record.io.get();
        if (!record.nodeController && io && io->nodeUid.value() == uid)
            record.nodeController = controller;
    }
}

void ModuleGraphIOListener::onMessage(const Ptv::Data::DataMessage& message)
{
    Ptv::Data::ContainerListBase* list = m_list.get();
    if (list && message.object.get() == list && !message.changes.isEmpty()) {
        Ptv::Data::ChildChangeReplay::ChildCursor children(*list);
        Ptv::Data::ChildChangeReplay::Steps steps;
        steps.insert = [this, &children](std::size_t at, std::size_t content) {
            const auto it = m_records.insert(recordAt(at), makeRecord(children.at(content)));
            Q_EMIT graphIOAddedTopPriority(*it, at);
            Q_EMIT graphIOAdded(*it, at);
        };
        steps.remove = [this](std::size_t at) {
            const auto it = recordAt(at);
            if (it == m_records.end())
                return;
            it->nodeController = nullptr;
            Q_EMIT graphIORemoved(*it, at);
            m_records.erase(it);
        };
        steps.move = [this](std::size_t from, std::size_t to) {
            const auto it = recordAt(from);
            if (it == m_records.end() || from == to)
                return;
            const auto before = to > from ? std::next(recordAt(to)) : recordAt(to);
            m_records.splice(before, m_records, it);
            Q_EMIT graphIOMoved(*it, from, to);
        };
        Ptv::Data::ChildChangeReplay::replay(message.changes, steps);
    }
    if (list) {
        for (const Ptv::Data::ModificationItem* item : message.items) {
            if (item && item->object != list)
                onChangeInside(item->object);
        }
    }
    Q_EMIT graphIOListChanged();
}

void ModuleGraphIOListener::onChangeInside(Ptv::Data::BaseObject* source)
{
    MDLIO* io = enclosingIO(source, m_list.get());
    if (!io)
        return;
    const std::uint32_t uid = io->nodeUid.value();
    for (GraphIO& record : m_records) {
        if (record.isDead() || !record.nodeController || record.nodeController->getNodeUid() != uid)
            continue;
        if (source == static_cast<Ptv::Data::BaseObject*>(&io->identifier)) {
            Q_EMIT graphIORenamed(record, record.name);
            record.name = io->identifier.value();
        }
        Q_EMIT graphIOChanged(record);
        return;
    }
}

} // namespace Zel::ModuleDataControl
