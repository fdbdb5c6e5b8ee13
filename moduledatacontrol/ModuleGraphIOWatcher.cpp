/*
 * Turns what a graph controller's input and output listeners report into property descriptions and
 * passes them on. The constructor hooks both listeners up through connectTo(), whose lambdas add
 * the IO type the listeners' signals do not carry. The handlers then build a description from the
 * reported record and emit the matching signal only if one could be built. Removal is the
 * exception, as it needs just the name.
 */
#include "moduledatacontrol/ModuleGraphIOWatcher.h"

#include "module/PropertyDesc.h"
#include "moduledatacontrol/ModuleGraphController.h"

namespace Zel::ModuleDataControl {

using Ptv::Module::IOType;

ModuleGraphIOWatcher::ModuleGraphIOWatcher(GraphBox graph)
    : m_graph(std::move(graph))
{
    ModuleGraphController* controller = graphController();
    if (!controller)
        return;
    connectTo(controller->getInputsListener(), Ptv::Module::IOTypeInput);
    connectTo(controller->getOutputsListener(), Ptv::Module::IOTypeOutput);
}

ModuleGraphIOWatcher::~ModuleGraphIOWatcher() = default;

ModuleGraphController* ModuleGraphIOWatcher::graphController() const
{
    // The controller is looked up anew on each call and not stored, so the answer turns null as
    // soon as the graph is gone or detached.
    Zel::MDLData::Content::MDLGraph* graph = m_graph.get();
    if (!graph || !graph->isAttachedToRoot())
        return nullptr;
    return ModuleGraphController::getController(ModuleGraphController::ObjectBox(graph));
}

void ModuleGraphIOWatcher::connectTo(ModuleGraphIOListener& listener, IOType type)
{
    using L = ModuleGraphIOListener;
    // The watcher is the context object of these connections, so Qt drops them when it is
    // destroyed and the captured pointer is not used afterwards.
    connect(&listener, &L::graphIOAddedTopPriority, this,
            [this, type](const GraphIO& io, std::size_t pos) { onGraphIOAddedTopPriority(type, io, pos); });
    connect(&listener, &L::graphIOAdded, this,
            [this, type](const GraphIO& io, std::size_t pos) { onGraphIOAdded(type, io, pos); });
    connect(&listener, &L::graphIOMoved, this, [this, type](const GraphIO& io, std::size_t from, std::size_t to) {
        onGraphIOMoved(type, io, from, to);
    });
    connect(&listener, &L::graphIORemoved, this,
            [this, type](const GraphIO& io, std::size_t pos) { onGraphIORemoved(type, io, pos); });
    connect(&listener, &L::graphIORenamed, this,
            [this, type](const GraphIO& io, const std::string& oldName) { onGraphIORenamed(type, io, oldName); });
    connect(&listener, &L::graphIOChanged, this, [this, type](const GraphIO& io) { onGraphIOChanged(type, io); });
    // This signal has no record to convert, so it is passed straight on with the type.
    connect(&listener, &L::graphIOListChanged, this, [this, type] { propertyDescsReplayed(type); });
}

void ModuleGraphIOWatcher::onGraphIOAddedTopPriority(IOType type, const GraphIO& graphIO, std::size_t pos)
{
    // A dead, nameless or untyped record gives no description and is not announced. The emission
    // stays the last statement because a slot may destroy the watcher.
    if (const PropertyDescPtr desc = ModuleGraphIOListener::createPropertyDesc(type, graphIO))
        propertyDescAddedTopPriority(type, desc, pos);
}

void ModuleGraphIOWatcher::onGraphIOAdded(IOType type, const GraphIO& graphIO, std::size_t pos)
{
    if (const PropertyDescPtr desc = ModuleGraphIOListener::createPropertyDesc(type, graphIO))
        propertyDescAdded(type, desc, pos);
}

void ModuleGraphIOWatcher::onGraphIOMoved(IOType type, const GraphIO& graphIO, std::size_t, std::size_t newPos)
{
    if (!graphController())
        return;
    if (const PropertyDescPtr desc = ModuleGraphIOListener::createPropertyDesc(type, graphIO))
        propertyDescMoved(type, desc, newPos);
}

void ModuleGraphIOWatcher::onGraphIORemoved(IOType type, const GraphIO& graphIO, std::size_t)
{
    // No description is built here, since a dead record would yield none and the removal would be
    // lost. An IO that was skipped when added for want of a type is still reported here, so slots
    // must cope with names they do not know.
    propertyDescRemoved(type, ModuleGraphIOListener::propertyName(type, graphIO));
}

void ModuleGraphIOWatcher::onGraphIORenamed(IOType type, const GraphIO& graphIO, const std::string& oldName)
{
    if (!graphController())
        return;
    if (const PropertyDescPtr desc = ModuleGraphIOListener::createPropertyDesc(type, graphIO))
        propertyDescRenamed(type, desc, oldName);
}

void ModuleGraphIOWatcher::onGraphIOChanged(IOType type, const GraphIO& graphIO)
{
    if (const PropertyDescPtr desc = ModuleGraphIOListener::createPropertyDesc(type, graphIO))
        propertyDescChanged(type, desc);
}

} // namespace Zel::ModuleDataControl
