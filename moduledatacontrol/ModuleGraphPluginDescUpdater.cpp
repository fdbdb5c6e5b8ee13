#include "moduledatacontrol/ModuleGraphPluginDescUpdater.h"

#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QScopeGuard>

#include "core/FirstFailure.h"
#include "core/LifeGuard.h"
#include "module/PluginDesc.h"
#include "module/PropertyDesc.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "moduledatacontrol/ModuleReferencedGraphConnection.h"

namespace Zel::ModuleDataControl {

using Ptv::Module::IOType;

namespace {

ModuleGraphIOWatcher::GraphBox graphOf(ModuleGraphController* controller)
{
    return ModuleGraphIOWatcher::GraphBox(controller ? controller->getGraph() : nullptr);
}

} // namespace

ModuleGraphPluginDescUpdater::ModuleGraphPluginDescUpdater(ModuleGraphController* graphController,
                                                           std::shared_ptr<Ptv::Module::PluginDesc> pluginDesc)
    : ModuleGraphIOWatcher(graphOf(graphController))
    , m_pluginDesc(std::move(pluginDesc))
{
    // Slots bound to this object's trackable base end with it.
    using std::placeholders::_1;
    using std::placeholders::_2;
    using std::placeholders::_3;
    propertyDescAdded.connect(std::bind(&ModuleGraphPluginDescUpdater::onPropertyDescAdded, this, _1, _2, _3));
    propertyDescRemoved.connect(std::bind(&ModuleGraphPluginDescUpdater::onPropertyDescRemoved, this, _1, _2));
    propertyDescMoved.connect(std::bind(&ModuleGraphPluginDescUpdater::onPropertyDescMoved, this, _1, _2, _3));
    propertyDescRenamed.connect([this](IOType type, const PropertyDescPtr& desc, const std::string& oldName) {
        replacePropertyDesc(type, oldName, desc);
    });
    propertyDescChanged.connect([this](IOType type, const PropertyDescPtr& desc) {
        if (desc)
            replacePropertyDesc(type, desc->getName(), desc);
    });
    propertyDescsReplayed.connect([this](IOType type) { onReplayed(type); });
}

ModuleGraphPluginDescUpdater::~ModuleGraphPluginDescUpdater()
{
    // No report reaches a half-destroyed updater.
    propertyDescAdded.disconnect_all_slots();
    propertyDescRemoved.disconnect_all_slots();
    propertyDescMoved.disconnect_all_slots();
    propertyDescRenamed.disconnect_all_slots();
    propertyDescChanged.disconnect_all_slots();
    propertyDescsReplayed.disconnect_all_slots();
    m_pluginDesc.reset();
}

bool ModuleGraphPluginDescUpdater::handles(IOType type) const
{
    return m_pluginDesc && (type == Ptv::Module::IOTypeInput || type == Ptv::Module::IOTypeOutput);
}

void ModuleGraphPluginDescUpdater::emitTableChanged(IOType type)
{
    // This announcement tells of the removals not announced yet too.
    if (type == Ptv::Module::IOTypeInput)
        m_inputsRemovedUnannounced = false;
    announce(type, [type](Ptv::Module::PluginDesc& desc) {
        (type == Ptv::Module::IOTypeInput ? desc.inputsChanged : desc.outputsChanged).emit();
    });
}

void ModuleGraphPluginDescUpdater::announce(IOType type, const std::function<void(Ptv::Module::PluginDesc&)>& run)
{
    const std::shared_ptr<Ptv::Module::PluginDesc> held = m_pluginDesc;
    if (!held)
        return;
    // A slot's edit of the graph comes back here while the description's
    // signal is still calling its slots, which it cannot do twice at once:
    // the change is announced once the running announcement returns.
    if (m_announcing) {
        m_pendingTables |= type == Ptv::Module::IOTypeInput ? 1 : 2;
        return;
    }
    const Ptv::Core::LifeGuard alive(this);
    m_announcing = true;
    const auto leave = qScopeGuard([this, &alive] {
        if (alive) {
            m_announcing = false;
            m_pendingTables = 0;
        }
    });
    // A slot's exception announces the other table all the same, and
    // leaves at the end.
    Ptv::Core::FirstFailure failure;
    failure.run([&] { run(*held); });
    while (alive && m_pendingTables != 0) {
        const int pending = std::exchange(m_pendingTables, 0);
        if (pending & 1)
            failure.run([&] { held->inputsChanged.emit(); });
        if ((pending & 2) && alive)
            failure.run([&] { held->outputsChanged.emit(); });
    }
    failure.rethrow();
}

void ModuleGraphPluginDescUpdater::onReplayed(IOType type)
{
    if (type == Ptv::Module::IOTypeInput && m_inputsRemovedUnannounced && handles(type))
        emitTableChanged(type);
    if (type == Ptv::Module::IOTypeOutput)
        takeOutVanishedOutputs();
}

void ModuleGraphPluginDescUpdater::takeOutVanishedOutputs()
{
    if (std::exchange(m_outputsRemovedUnseen, false) && handles(Ptv::Module::IOTypeOutput))
        removeVanishedOutputs();
}

void ModuleGraphPluginDescUpdater::onPropertyDescAdded(IOType type, const PropertyDescPtr& desc,
                                                       std::optional<std::size_t> position)
{
    if (!handles(type) || !desc)
        return;
    if (type == Ptv::Module::IOTypeOutput)
        takeOutVanishedOutputs();
    if (m_pluginDesc->getProperties(type).add(desc, position))
        emitTableChanged(type);
}

void ModuleGraphPluginDescUpdater::onPropertyDescRemoved(IOType type, const std::string& name)
{
    if (!handles(type))
        return;
    ModuleGraphController* controller = graphController();
    if (type == Ptv::Module::IOTypeOutput) {
        // The outputs one edit removed are looked for together, once its
        // replay is done: each look compares every output of the
        // description with the graph's.
        if (controller && controller->getOutputsListener().isReplaying())
            m_outputsRemovedUnseen = true;
        else
            removeVanishedOutputs();
        return;
    }
    if (name.empty() || !m_pluginDesc->getInputs().remove(name))
        return;
    // The removals of one edit are announced together, once its replay is
    // done: each announcement has the instancing node go through all its
    // connectors.
    if (controller && controller->getInputsListener().isReplaying())
        m_inputsRemovedUnannounced = true;
    else
        emitTableChanged(type);
}

void ModuleGraphPluginDescUpdater::onPropertyDescMoved(IOType type, const PropertyDescPtr& desc,
                                                       std::optional<std::size_t> position)
{
    if (!handles(type) || !desc || desc->getName().empty())
        return;
    if (type == Ptv::Module::IOTypeOutput)
        takeOutVanishedOutputs();
    auto& table = m_pluginDesc->getProperties(type);
    const PropertyDescPtr entry = table.get(desc->getName());
    if (!entry)
        return;
    table.remove(desc->getName());
    table.add(entry, position);
    emitTableChanged(type);
}

void ModuleGraphPluginDescUpdater::replacePropertyDesc(IOType type, const std::string& oldName,
                                                       const PropertyDescPtr& desc)
{
    if (!handles(type) || oldName.empty() || !desc)
        return;
    if (type == Ptv::Module::IOTypeOutput)
        takeOutVanishedOutputs();
    // A listener of the announcement may end this updater: the description
    // is held, and nothing of this object is used after it.
    const std::shared_ptr<Ptv::Module::PluginDesc> held = m_pluginDesc;
    ModuleGraphController* controller = graphController();
    if (!controller)
        return;
    ModuleGraphIOListener& listener =
        type == Ptv::Module::IOTypeInput ? controller->getInputsListener() : controller->getOutputsListener();
    // A rename onto a name another IO has, or away from a name another IO
    // keeps, changes which IO the description shows under that name: the
    // table is made again from the graph, as a description made anew
    // would be, and nothing is announced renamed.
    const bool shadowing = oldName != desc->getName() && listener.findGraphIOByName(oldName);
    if (!shadowing && held->getProperties(type).replace(oldName, desc)) {
        const std::string newName = desc->getName();
        announce(type, [type, oldName, newName](Ptv::Module::PluginDesc& renamed) {
            (type == Ptv::Module::IOTypeInput ? renamed.inputRenamed : renamed.outputRenamed).emit(oldName, newName);
        });
        return;
    }
    if (m_announcing) {
        // Made again at once, announced once the running announcement
        // returns.
        ModuleReferencedGraphConnection::rebuildPluginDescTable(*held, type, listener, false);
        m_pendingTables |= type == Ptv::Module::IOTypeInput ? 1 : 2;
        return;
    }
    announce(type, [type, &listener](Ptv::Module::PluginDesc& rebuilt) {
        ModuleReferencedGraphConnection::rebuildPluginDescTable(rebuilt, type, listener);
    });
}

void ModuleGraphPluginDescUpdater::removeVanishedOutputs()
{
    ModuleGraphController* controller = graphController();
    if (!controller)
        return;
    // Compared by name, not by count: a description that lacks a live
    // output and keeps a stale one has as many outputs as the graph.
    std::unordered_set<std::string> live;
    const auto& records = controller->getOutputsListener().graphIOs();
    live.reserve(records.size());
    for (const auto& record : records) {
        if (const PropertyDescPtr desc = ModuleGraphIOListener::createPropertyDesc(Ptv::Module::IOTypeOutput, record))
            live.insert(desc->getName());
    }
    std::vector<std::string> vanished;
    for (const PropertyDescPtr& output : m_pluginDesc->getOutputs().getOrdered()) {
        if (!live.contains(output->getName()))
            vanished.push_back(output->getName());
    }
    // One announcement tells of them all: each has the instancing node go
    // through all its connectors.
    bool removed = false;
    for (const std::string& name : vanished)
        removed = m_pluginDesc->getOutputs().remove(name) || removed;
    if (removed)
        emitTableChanged(Ptv::Module::IOTypeOutput);
}

} // namespace Zel::ModuleDataControl
