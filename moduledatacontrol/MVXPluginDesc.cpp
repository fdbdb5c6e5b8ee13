/*
 * Serves a compositing graph's inputs and outputs as property tables and keeps them current on two
 * levels. Connections to the graph's controllers, made once in the constructor, rebuild a whole
 * table through updateInputs, rebuildInputs or updateOutputs. Each rebuild also renews the watches
 * on single elements, which build one new entry and swap it in through replaceInput or
 * replaceOutput. A watch finds its entry by position, so the count kept during a rebuild has to
 * agree with the order of the table.
 */
#include "moduledatacontrol/MVXPluginDesc.h"

#include <QString>

#include "core/ComponentsTable.h"
#include "module/PropertyDesc.h"
#include "moduledatacontrol/MVXGraphPropertyDescs.h"
#include "moduledatacontrol/SyncModuleMVXInstance.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

namespace Zel::ModuleDataControl {

using Ptv::Module::PropertyDesc;
using PropertyTable = Ptv::Module::PropertyDescMapT<PropertyDesc>;
using Connections = std::vector<boost::signals2::scoped_connection>;
using ReplaceFunction = void (MVXPluginDesc::*)(const std::string&, std::shared_ptr<PropertyDesc>);

namespace {

/// Adds the entries of the items to the table being built, counting each
/// item's position, and watches each item that names a signal: when it
/// fires, the item's new entry replaces the one at its position in the
/// served table of the description. The items are a sequence of controller
/// pointers.
template <typename Items, typename Builder>
void addMVXPropertyDescs(MVXPluginDesc& desc, const Items& items, PropertyTable& table,
                         std::size_t& position, const Builder& build, ReplaceFunction replace, Connections& watches,
                         Ptv::Module::IOType served)
{
    for (auto* item : items) {
        if (item) {
            WatchedSignal watched;
            table.add(build(*item, watched));
            if (watched) {
                // Copied because position is a reference that moves on with the loop. With 4
                // common and 2 base parameters, the first input keeps 6 and the second 7.
                const std::size_t at = position;
                // The slot holds the description by reference and the item as a bare pointer, so
                // the connection must end before the description does. The owner clears the
                // watches on rebuild and in its destructor.
                watches.emplace_back(watched([&desc, item, at, build, replace, served] {
                    // The signal is connected already and stays so after the swap; connecting
                    // again here would run the slot twice on the next change.
                    WatchedSignal ignored;
                    std::shared_ptr<PropertyDesc> entry = build(*item, ignored);
                    // Read when the signal fires, because the table filled above is a local one
                    // that is moved into the description after the loop.
                    const auto& ordered = desc.getProperties(served).getOrdered();
                    // A position past the table (after a refused duplicate)
                    // addresses nothing.
                    if (!entry || at >= ordered.size())
                        return;
                    // The item may carry its new name by now, so the old one is taken from the
                    // served entry. It is a copy because the replacement may release the entry
                    // that owns the string, while the rename signal still needs it.
                    const std::string oldName = ordered[at]->getName();
                    (desc.*replace)(oldName, std::move(entry));
                }));
            }
        }
        ++position;
    }
}

} // namespace

MVXPluginDesc::MVXPluginDesc(std::string identifier, GraphBox graph)
    : PluginDesc(std::move(identifier), "mvxinstance")
    , m_graph(std::move(graph))
{
    Ptv::MVXDataControl::CompGraphController* controller = graphController();
    // At most four connections follow: one for the input lists, two for the parameters and one for
    // the outputs.
    m_graphConnections.reserve(4);
    // The tables are filled before anything is connected. If the graph has no controller, both
    // calls return early and no connection is made.
    updateInputs();
    updateOutputs();
    if (!controller)
        return;
    if (Ptv::MVXDataControl::InputsController* inputs = controller->getInputsController())
        m_graphConnections.emplace_back(inputs->inputsChanged.connect([this] { updateInputs(); }));
    if (Ptv::MVXDataControl::ParametersController* parameters = controller->getParametersController()) {
        // The position of the new parameter is not needed, as the whole table is built again.
        m_graphConnections.emplace_back(
            parameters->parameterControllerAdded.connect([this](unsigned int) { updateInputs(); }));
        // Announced while the leaving controller is still listed.
        m_graphConnections.emplace_back(parameters->parameterControllerAboutToBeRemoved.connect(
            [this](unsigned int position) { rebuildInputs(position); }));
    }
    m_graphConnections.emplace_back(controller->outputsChanged.connect([this] { updateOutputs(); }));
}

MVXPluginDesc::~MVXPluginDesc()
{
    // Done by hand so that the slots, which use this object, are cut off while it is still whole,
    // before its members and base class are destroyed.
    m_outputConnections.clear();
    m_inputConnections.clear();
    m_graphConnections.clear();
}

std::shared_ptr<MVXPluginDesc> MVXPluginDesc::create(const std::string& url)
{
    const auto packages = Ptv::Core::ComponentsTable::getComponent<Ptv::MVXDataControl::PackagesListManager>();
    if (!packages)
        return nullptr;
    Ptv::Data::BaseObject* root = packages->getRoot().get();
    if (!root || !root->isAttachedToRoot())
        return nullptr;
    const Ptv::MVXDataControl::UrlTools::ObjectBox found =
        Ptv::MVXDataControl::UrlTools::getBoxesFromUrl(root, QString::fromStdString(url));
    // The URL may name another kind of object; the cast then gives null and the test below ends
    // the creation.
    GraphBox graph(dynamic_cast<Ptv::MVXData::Content::Graph*>(found.get()));
    if (!graph || !graph->isAttachedToRoot())
        return nullptr;
    return std::make_shared<MVXPluginDesc>(url, std::move(graph));
}

// Looked up on each call and not stored, since the graph can leave the tree at any time. Callers
// have to test for null.
Ptv::MVXDataControl::CompGraphController* MVXPluginDesc::graphController() const
{
    if (!m_graph || !m_graph->isAttachedToRoot())
        return nullptr;
    return Ptv::MVXDataControl::CompGraphController::fromGraphBox(m_graph);
}

void MVXPluginDesc::updateInputs()
{
    rebuildInputs(std::nullopt);
}

void MVXPluginDesc::rebuildInputs(std::optional<unsigned int> leavingBaseParameter)
{
    Ptv::MVXDataControl::CompGraphController* controller = graphController();
    // A graph that is gone keeps its last table.
    if (!controller)
        return;
    // The old watches carry positions of the old table, so they go before new ones are made.
    m_inputConnections.clear();
    PropertyTable table;
    // Counts on through the four groups, because the watches of the inputs address entries of the
    // whole table and not of their own list.
    std::size_t position = 0;
    for (auto& common : Behavior::SyncModuleMVXInstance::addCommonParameters()) {
        table.add(std::move(common));
        ++position;
    }
    if (const Ptv::MVXDataControl::ParametersController* parameters = controller->getParametersController()) {
        const auto& list = parameters->getParameterControllers();
        for (qsizetype i = 0; i < list.size(); ++i) {
            // The index is that of the parameter list, not of the table. Skipping leaves position
            // unchanged: with 4 common and 3 base parameters of which number 1 is leaving, the
            // others take 4 and 5 and the first input gets 6.
            if (leavingBaseParameter && std::size_t(i) == *leavingBaseParameter)
                continue;
            // Base parameters offer no signal, so their entries are renewed only when the table is
            // rebuilt.
            WatchedSignal ignored;
            table.add(createBaseParameterDesc(*list[i], ignored));
            ++position;
        }
    }
    if (Ptv::MVXDataControl::InputsController* inputs = controller->getInputsController()) {
        addMVXPropertyDescs(
            *this, inputs->getInputs(), table, position,
            [](Ptv::MVXDataControl::TweakInputController& input, WatchedSignal& watched) {
                return createInputParameterDesc(input, watched);
            },
            &MVXPluginDesc::replaceInput, m_inputConnections, Ptv::Module::IOTypeInput);
        addMVXPropertyDescs(
            *this, inputs->getEntryInputs(), table, position,
            [](Ptv::MVXDataControl::EntryInputController& input, WatchedSignal& watched) {
                return createEntryInputDesc(input, watched);
            },
            &MVXPluginDesc::replaceInput, m_inputConnections, Ptv::Module::IOTypeInput);
    }
    // The served table is exchanged in one step once it is complete, and the signal follows, so a
    // listener that reads the inputs sees the new ones.
    getInputs() = std::move(table);
    inputsChanged.emit();
}

// Works like rebuildInputs, but the outputs form a single group, so positions start at 0 and match
// the order of the output controllers as long as none is null or refused.
void MVXPluginDesc::updateOutputs()
{
    Ptv::MVXDataControl::CompGraphController* controller = graphController();
    if (!controller)
        return;
    m_outputConnections.clear();
    PropertyTable table;
    std::size_t position = 0;
    addMVXPropertyDescs(
        *this, controller->getOutputControllers(), table, position,
        [](Ptv::MVXDataControl::OutputController& output, WatchedSignal& watched) {
            return createOutputDesc(output, watched);
        },
        &MVXPluginDesc::replaceOutput, m_outputConnections, Ptv::Module::IOTypeOutput);
    getOutputs() = std::move(table);
    outputsChanged.emit();
}

void MVXPluginDesc::replaceInput(const std::string& oldName, std::shared_ptr<PropertyDesc> entry)
{
    if (!entry)
        return;
    // Taken before the entry is moved into the table, where the pointer held here is given up.
    const std::string newName = entry->getName();
    // The names are not compared: a change of the label alone also emits the signal, with the same
    // name twice. Listeners can therefore take it as news that the entry changed, not just its
    // name.
    if (getInputs().replace(oldName, std::move(entry)))
        inputRenamed.emit(oldName, newName);
}

void MVXPluginDesc::replaceOutput(const std::string& oldName, std::shared_ptr<PropertyDesc> entry)
{
    if (!entry)
        return;
    const std::string newName = entry->getName();
    // A refused replacement leaves the served entry in place and stays silent.
    if (getOutputs().replace(oldName, std::move(entry)))
        outputRenamed.emit(oldName, newName);
}

} // namespace Zel::ModuleDataControl
