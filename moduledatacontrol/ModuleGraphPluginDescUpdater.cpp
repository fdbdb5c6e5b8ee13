#include "moduledatacontrol/ModuleGraphPluginDescUpdater.h"

#include <unordered_set>
#include <vector>

#include "module/PluginDesc.h"
#include "module/PropertyDesc.h"
#include "moduledatacontrol/ModuleGraphController.h"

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
}

ModuleGraphPluginDescUpdater::~ModuleGraphPluginDescUpdater()
{
    // No report reaches a half-destroyed updater.
    propertyDescAdded.disconnect_all_slots();
    propertyDescRemoved.disconnect_all_slots();
    propertyDescMoved.disconnect_all_slots();
    propertyDescRenamed.disconnect_all_slots();
    propertyDescChanged.disconnect_all_slots();
    m_pluginDesc.reset();
}

bool ModuleGraphPluginDescUpdater::handles(IOType type) const
{
    return m_pluginDesc && (type == Ptv::Module::IOTypeInput || type == Ptv::Module::IOTypeOutput);
}

void ModuleGraphPluginDescUpdater::emitTableChanged(IOType type)
{
    if (type == Ptv::Module::IOTypeInput)
        m_pluginDesc->inputsChanged.emit();
    else
        m_pluginDesc->outputsChanged.emit();
}

void ModuleGraphPluginDescUpdater::onPropertyDescAdded(IOType type, const PropertyDescPtr& desc,
                                                       std::optional<std::size_t> position)
{
    if (!handles(type) || !desc)
        return;
    if (m_pluginDesc->getProperties(type).add(desc, position))
        emitTableChanged(type);
}

void ModuleGraphPluginDescUpdater::onPropertyDescRemoved(IOType type, const std::string& name)
{
    if (!handles(type))
        return;
    if (type == Ptv::Module::IOTypeOutput) {
        removeVanishedOutputs();
        return;
    }
    if (!name.empty() && m_pluginDesc->getInputs().remove(name))
        emitTableChanged(type);
}

void ModuleGraphPluginDescUpdater::onPropertyDescMoved(IOType type, const PropertyDescPtr& desc,
                                                       std::optional<std::size_t> position)
{
    if (!handles(type) || !desc || desc->getName().empty())
        return;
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
    auto& table = m_pluginDesc->getProperties(type);
    table.replace(oldName, desc);
    if (type == Ptv::Module::IOTypeInput)
        m_pluginDesc->inputRenamed.emit(oldName, desc->getName());
    else
        m_pluginDesc->outputRenamed.emit(oldName, desc->getName());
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
    // A listener of the announcements may end this updater (and drop the
    // description): the description is held, and nothing of this object is
    // used between them.
    const std::shared_ptr<Ptv::Module::PluginDesc> desc = m_pluginDesc;
    for (const std::string& name : vanished) {
        if (desc->getOutputs().remove(name))
            desc->outputsChanged.emit();
    }
}

} // namespace Zel::ModuleDataControl
