// The parameters of an instance node: the description's parameters kept
// in step with the instanced graph's inputs, the primary input's marks, and
// the input connectors that follow the graph's entry inputs.
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <unordered_map>
#include <unordered_set>

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

#include "core/ComponentsTable.h"
#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/behavior/ReferenceArrivals.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/ChainedWork.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"
#include "mvxdatacontrol/graph/GraphRenderCacheListener.h"
#include "mvxdatacontrol/graph/GraphSettings.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/InstanceDescription.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/SubGraphListener.h"
#include "mvxdatacontrol/package/PackageEntry.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/ParametersController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Desc::Filter;

void CompInstanceNodeController::indexDescribedParameters(const Graph* graph)
{
    m_parameterOfInput.clear();
    m_primaryInputUid = 0;
    const auto main = graph && m_description ? m_description->getMainParametersSet() : nullptr;
    if (!main || main->parameters.size() != graph->paramInputs.size())
        return;
    std::size_t position = 0;
    for (const Ptv::Data::BaseObject* child : graph->paramInputs) {
        const auto* input = static_cast<const Ptv::MVXData::Content::ParamInput*>(child);
        const Ptv::MVXData::Desc::Parameter* parameter = main->parameters[position++];
        m_parameterOfInput.emplace(input, parameter);
        // The primary input's parameter is flagged (no input is, without
        // an image input, and the primary uid is then 0).
        if (parameter->flags & InstancePrimaryInput)
            m_primaryInputUid = input->uid.value();
    }
}

bool CompInstanceNodeController::updateDescribedParameters(
    std::vector<ParameterChange>& changes, std::vector<std::unique_ptr<Ptv::MVXData::Desc::Parameter>>& retired)
{
    using Ptv::MVXData::Content::ParamInput;
    using Ptv::MVXData::Desc::Parameter;
    if (m_inputsAdded.empty() && m_inputsRemoved.empty() && m_inputsEdited.empty())
        return true;
    // Changed where it stands only while this controller alone holds the
    // description (its parameters controller aside), for the graph it was
    // built from.
    Graph* graph = getInstancedGraph();
    const std::shared_ptr<Ptv::MVXData::Desc::ParametersSet> main =
        m_description ? m_description->getMainParametersSet() : nullptr;
    if (!main || m_ghost || !graph || graph != m_indexedGraph.get()
        || m_description.use_count() != (m_indexedDescription == m_description ? 2 : 1) || main.use_count() > 3
        || m_inStepRollbacks != Ptv::Data::ModificationContext::unheardRollbackCount()
        || m_parameterOfInput.size() != main->parameters.size()
        || main->byIdentifier.size() != main->parameters.size())
        return false;
    const auto& inputs = graph->paramInputs;
    // Each input that comes or goes moves the parameters and controllers
    // after it: many of them in one go are left to the whole build, whose
    // cost is that of the inputs once.
    if (m_inputsAdded.size() + m_inputsRemoved.size() > 16)
        return false;
    // An image input coming or going may change which input is primary:
    // one alone is followed when the primary stays (see `keepsPrimary`).
    auto imageType = [](int type) { return type == 1 || type == 2; };
    const bool one = m_inputsAdded.size() + m_inputsRemoved.size() == 1;
    // The primary is the image input the graph names, else the first image
    // input: it stays when the image input that goes is not the primary,
    // and when the one that comes bears neither uid and stands after the
    // primary (looked for among the parameters before its place only) or
    // the graph names the primary.
    const std::uint32_t named = graph->primaryInput.value();
    auto keepsPrimary = [&](std::uint32_t uid, std::int64_t place) {
        if (!one || m_primaryInputUid == 0 || uid == m_primaryInputUid || (named != 0 && uid == named))
            return false;
        if (named != 0 && named == m_primaryInputUid)
            return true;
        for (std::size_t k = 0; k < std::size_t(place) && k < main->parameters.size(); ++k) {
            if (main->parameters[k]->flags & InstancePrimaryInput)
                return true;
        }
        return false;
    };
    std::unordered_set<const ParamInput*> removed;
    for (const ParamInput* input : m_inputsRemoved) {
        const auto described = m_parameterOfInput.find(input);
        if (described == m_parameterOfInput.end()
            || (imageType(described->second->type)
                && (!one || m_primaryInputUid == 0 || (described->second->flags & InstancePrimaryInput)))
            || !removed.insert(input).second)
            return false;
    }
    std::vector<std::pair<std::int64_t, ParamInput*>> added;
    std::unordered_set<const ParamInput*> adding;
    // A single input added, and none removed, stands where it was put (a
    // move would have left the edits unknown): its place is not looked for
    // in a list whose record of places the insertion made stale.
    const bool single = m_inputsAdded.size() == 1 && m_inputsRemoved.empty();
    for (const auto& [box, put] : m_inputsAdded) {
        ParamInput* input = box.get();
        const std::int64_t index = !input ? -1 : single ? std::int64_t(put) : inputs.indexOf(input);
        if (index < 0 || removed.count(input) || m_parameterOfInput.count(input)
            || (imageType(int(input->type.value())) && !keepsPrimary(input->uid.value(), index))
            || !adding.insert(input).second)
            return false;
        added.emplace_back(index, input);
    }
    std::sort(added.begin(), added.end());
    std::vector<ParamInput*> edited;
    std::unordered_set<const ParamInput*> editing;
    for (const auto& box : m_inputsEdited) {
        ParamInput* input = box.get();
        // Edited and then removed, or added: seen there.
        if (!input || removed.count(input))
            return false;
        if (adding.count(input) || !editing.insert(input).second)
            continue;
        edited.push_back(input);
    }
    auto describe = [this](ParamInput* input) {
        return buildParameterDescFromInput(ParamInputStruct(Ptv::Data::DataPointerBox<ParamInput>(input)),
                                           m_primaryInputUid);
    };
    const bool indexed = m_indexedDescription == m_description;
    auto unindexImage = [this, indexed](const Parameter* parameter) {
        if (!indexed)
            return;
        if (const auto found = m_imageParameters.find(parameter->identifier);
            found != m_imageParameters.end() && found->second == parameter)
            m_imageParameters.erase(found);
    };
    for (const ParamInput* input : m_inputsRemoved) {
        const Parameter* parameter = m_parameterOfInput[input];
        const auto place = std::find(main->parameters.begin(), main->parameters.end(), parameter);
        if (place == main->parameters.end())
            return false;
        const auto at = std::size_t(place - main->parameters.begin());
        unindexImage(parameter);
        retired.push_back(main->takeParameter(at));
        m_parameterOfInput.erase(input);
        changes.push_back({parameter, at, false});
    }
    // Put in the order of their places: each goes where it stands.
    std::vector<ParameterChange> placed;
    for (const auto& [index, input] : added) {
        if (std::size_t(index) > main->parameters.size())
            return false;
        Parameter* parameter = describe(input);
        main->insertParameter(std::size_t(index), parameter);
        m_parameterOfInput.emplace(input, parameter);
        placed.push_back({nullptr, std::size_t(index), true});
    }
    for (ParamInput* input : edited) {
        const std::int64_t index = inputs.indexOf(input);
        const auto described = m_parameterOfInput.find(input);
        if (index < 0 || std::size_t(index) >= main->parameters.size() || described == m_parameterOfInput.end()
            || main->parameters[std::size_t(index)] != described->second)
            return false;
        unindexImage(described->second);
        Parameter* parameter = describe(input);
        retired.push_back(main->replaceParameter(std::size_t(index), parameter));
        described->second = parameter;
        changes.push_back({retired.back().get(), std::size_t(index), true});
    }
    changes.insert(changes.end(), placed.begin(), placed.end());
    if (main->parameters.size() != inputs.size() || main->byIdentifier.size() != main->parameters.size())
        return false;
    if (indexed) {
        for (const ParameterChange& change : changes) {
            const Parameter* parameter = change.placed ? main->parameters[change.position] : nullptr;
            if (parameter && (parameter->type & 3) != 0)
                m_imageParameters.emplace(parameter->identifier, parameter);
        }
    }
    m_inputsAdded.clear();
    m_inputsRemoved.clear();
    m_inputsEdited.clear();
    return true;
}

// ---- Connectors ------------------------------------------------------------------------

void CompInstanceNodeController::updatePrimaryInputProperties(const std::vector<ParameterChange>& changes)
{
    const std::shared_ptr<Ptv::MVXData::Desc::Filter> description = m_description;
    const auto main = description ? description->getMainParametersSet() : nullptr;
    if (!main)
        return;
    for (const ParameterChange& change : changes) {
        const Ptv::MVXData::Desc::Parameter* parameter =
            change.placed && change.position < main->parameters.size() ? main->parameters[change.position] : nullptr;
        if (!parameter || !parameter->isConnectable)
            continue;
        if (InputConnectorController* input = getInputConnectorController(parameter->identifier))
            input->setProperty(QStringLiteral("isPrimaryInput"), unsigned(parameter->flags & InstancePrimaryInput));
    }
}

void CompInstanceNodeController::updatePrimaryInputProperties()
{
    const std::shared_ptr<Ptv::MVXData::Desc::Filter> description = m_description;
    if (!description)
        return;
    if (const auto main = description->getMainParametersSet()) {
        for (const Ptv::MVXData::Desc::Parameter* parameter : main->parameters) {
            if (!parameter->isConnectable)
                continue;
            if (InputConnectorController* input = getInputConnectorController(parameter->identifier))
                input->setProperty(QStringLiteral("isPrimaryInput"), unsigned(parameter->flags & InstancePrimaryInput));
        }
    }
}

void CompInstanceNodeController::followEntryInputs()
{
    // Read from the graph's inputs, without its controller, which may not
    // be built yet.
    Graph* graph = getInstancedGraph();
    QSharedPointer<InputsController> inputs;
    if (graph)
        inputs = InputsController::getFromGraph(InputsController::InputsBox(&graph->paramInputs));
    // Without a graph the connectors stay, with their links, until another
    // graph is found.
    if (!inputs || inputs == m_followedInputs)
        return;
    clearEntryInputs();
    m_followedInputs = inputs;
    m_inputsConnections.emplace_back(
        inputs->entryInputInserted.connect([this](std::uint32_t position) { onEntryInputInserted(position); }));
    m_inputsConnections.emplace_back(inputs->entryInputMoved.connect(
        [this](std::uint32_t from, std::uint32_t to) { onEntryInputMoved(from, to); }));
    m_inputsConnections.emplace_back(
        inputs->entryInputRemoved.connect([this](std::uint32_t position) { onEntryInputRemoved(position); }));
    for (int i = 0; i < inputs->getEntryInputCount(); ++i)
        onEntryInputInserted(std::uint32_t(i));
}

void CompInstanceNodeController::clearEntryInputs()
{
    m_inputsConnections.clear();
    while (!m_entryInputs.empty())
        onEntryInputRemoved(std::uint32_t(m_entryInputs.size() - 1));
    m_followedInputs.reset();
}

void CompInstanceNodeController::onEntryInputInserted(std::uint32_t position)
{
    EntryInputController* entry = m_followedInputs ? m_followedInputs->getEntryInput(int(position)) : nullptr;
    if (!entry || position > m_entryInputs.size())
        return;
    auto reference = std::make_unique<ReferenceInputStruct>();
    ReferenceInputStruct* record = reference.get();
    record->input = entry;
    record->connector = new InputConnectorController(this, entry->getIdentifierStdString());
    record->connector->setLabel(entry->getLabel());
    record->connector->setDescription(entry->getDescription());
    Graph* graph = getInstancedGraph();
    if (graph && m_followedInputs->findPrimaryEntryInput(graph->primaryInput.value()) == entry)
        record->connector->setProperty(QStringLiteral("isPrimaryInput"), true);
    auto changed = [record](const QString&) {
        record->connector->setIdentifier(record->input->getIdentifierStdString());
        record->connector->setLabel(record->input->getLabel());
        record->connector->setDescription(record->input->getDescription());
    };
    record->connections.emplace_back(entry->identifierChanged.connect(changed));
    record->connections.emplace_back(entry->labelChanged.connect(changed));
    record->connections.emplace_back(entry->descriptionChanged.connect(changed));
    m_entryInputs.insert(m_entryInputs.begin() + std::ptrdiff_t(position), std::move(reference));
    insertInputConnectorController(record->connector, int(position));
}

void CompInstanceNodeController::onEntryInputMoved(std::uint32_t from, std::uint32_t to)
{
    if (from >= m_entryInputs.size() || to >= m_entryInputs.size())
        return;
    std::unique_ptr<ReferenceInputStruct> record = std::move(m_entryInputs[from]);
    m_entryInputs.erase(m_entryInputs.begin() + std::ptrdiff_t(from));
    InputConnectorController* connector = record->connector;
    m_entryInputs.insert(m_entryInputs.begin() + std::ptrdiff_t(to), std::move(record));
    moveInputConnectorController(connector, int(to));
}

void CompInstanceNodeController::onEntryInputRemoved(std::uint32_t position)
{
    if (position >= m_entryInputs.size())
        return;
    std::unique_ptr<ReferenceInputStruct> record = std::move(m_entryInputs[position]);
    m_entryInputs.erase(m_entryInputs.begin() + std::ptrdiff_t(position));
    record->connections.clear();
    deleteInputConnectorController(record->connector);
}

} // namespace Ptv::MVXDataControl
