// The outputs, presets and settings of a compositing graph: their lookups
// and undoable edits, the graph's identifier, label, description, type,
// editability, primary input and thumbnail mode.
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/CompGraphController.h"

#include <string>
#include <vector>

#include <QCoreApplication>

#include "core/ApplicationSettings.h"
#include "core/LifeGuard.h"
#include "core/ISettings.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/ListKeyIndex.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/AttributesController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/OptionsController.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/PresetController.h"
#include "mvxdatacontrol/resources/RootOutputController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::ParamInput;
using Ptv::MVXData::Content::RootOutput;

// ---- Identity and settings -------------------------------------------------------

QString CompGraphController::getIdentifier() const
{
    Graph* data = m_graph.get();
    return data ? QString::fromStdString(data->identifier.value()) : QString();
}

// Returns the stored bytes without going through QString, whose conversion would replace sequences
// that are not valid UTF-8.
std::string CompGraphController::getIdentifierBytes() const
{
    Graph* data = m_graph.get();
    return data ? data->identifier.value() : std::string();
}

// The label is read through the attributes controller, not from the graph. An empty result may
// mean an empty label or no attributes controller.
QString CompGraphController::getLabel() const
{
    return m_attributes ? QString::fromStdString(m_attributes->getLabel()) : QString();
}

QString CompGraphController::getDescription() const
{
    return m_attributes ? QString::fromStdString(m_attributes->getDescription()) : QString();
}

// The text given is only a proposal: it is first made valid for this graph, and the outcome may
// differ. Read getIdentifier afterwards to learn what was stored.
void CompGraphController::setIdentifier(const QString& identifier)
{
    Graph* data = m_graph.get();
    if (!data)
        return;
    const QString made =
        DataTools::getValidIdentifier(DataTools::ObjectBox(static_cast<Ptv::Data::BaseObject*>(data)), identifier);
    // Made valid, an identifier keeps what is not ASCII: one that a package
    // cannot store (U+FFFF, say) is refused.
    if (!isStorableText(made))
        return;
    const std::string valid = made.toStdString();
    const GraphBox graph = m_graph;
    // The edit looks the graph up again through the box and reports false if it is gone, so
    // nothing is written in that case.
    GraphEdits::run(
        [graph, valid](Ptv::Data::ModificationContext& context) {
            Graph* target = graph.get();
            if (!target)
                return false;
            target->identifier.setValue(context, valid);
            return true;
        },
        commandText("Set Graph Identifier"));
}

void CompGraphController::setLabel(const QString& label)
{
    // A text the package cannot store is refused before any step is made.
    if (label == getLabel() || !m_attributes || !isStorableText(label))
        return;
    // Reached only for a label that differs from the current one, so setting the same label twice
    // makes no second edit.
    m_attributes->setLabel(label.toStdString());
}

// The option is text and defaults to "true", so a graph that never stored it is editable. Only the
// exact text "true" counts: "1" or "True" would make the graph read-only. Being in a compiled
// graph overrides the option.
bool CompGraphController::isEditable() const
{
    const bool editable = !m_options || m_options->getOption(QStringLiteral("isEditable"), QStringLiteral("true"))
                                                .toString() == QLatin1String("true");
    return editable && !DataTools::isInCompiledGraph(DataTools::ObjectBox(static_cast<Ptv::Data::BaseObject*>(m_graph.get())));
}

// The URL also serves as the key under which the thumbnail mode is kept in the settings, so a
// graph whose URL changes no longer finds its earlier entry.
QString CompGraphController::getGraphUrl() const
{
    return UrlTools::getObjectUrl(m_graph.get());
}

bool CompGraphController::isCompiled() const
{
    return DataTools::isInCompiledGraph(DataTools::ObjectBox(static_cast<Ptv::Data::BaseObject*>(m_graph.get())));
}

// Each pair holds a label and the key stored in graphType. The labels are only marked for
// translation; whoever shows them must translate them in the "MVXGraphTypeLabels" context. The
// table is a local static, so the returned reference stays valid after the call.
const std::vector<std::pair<const char*, const char*>>& CompGraphController::getGraphTypes()
{
    static const std::vector<std::pair<const char*, const char*>> types = {
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Unspecified"), ""},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Standard material"), "material"},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Decal material"), "decal_material"},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Atlas material"), "atlas_material"},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Environment light"), "light"},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Light texture"), "light_texture"},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Filter"), "filter"},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Mesh based generator"), "mesh_based_generator"},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Texture generator"), "texture_generator"},
    };
    return types;
}

// Accepts only the keys of getGraphTypes and returns false for others without starting an edit.
// The empty key is in the table, so passing it sets the type back to unspecified.
bool CompGraphController::setGraphType(const std::string& key)
{
    bool known = false;
    // The comparison is between a std::string and a C string, so it goes by content, and case
    // matters: "filter" is known, while the label "Filter" is not a key.
    for (const auto& [label, type] : getGraphTypes())
        known = known || key == type;
    if (!known)
        return false;
    const GraphBox graph = m_graph;
    return GraphEdits::run(
        [graph, key](Ptv::Data::ModificationContext& context) {
            Graph* target = graph.get();
            if (!target)
                return false;
            target->graphType.setValue(context, key);
            return true;
        },
        QCoreApplication::translate("CompGraphController", "Set the graph type"));
}

// Text that cannot be stored is dropped without notice. Unlike setLabel, this does not compare
// with the current text first.
void CompGraphController::setDescription(const QString& description)
{
    if (m_attributes && isStorableText(description))
        m_attributes->setDescription(description.toStdString());
}

// Writes the same two texts that isEditable reads; change them together. A graph inside a compiled
// one stays non-editable whatever is stored here.
void CompGraphController::setEditable(bool editable)
{
    if (m_options)
        m_options->setOption(QStringLiteral("isEditable"), editable ? QStringLiteral("true") : QStringLiteral("false"));
}

void CompGraphController::loadThumbnailMode()
{
    // Read only: building a controller leaves the user's settings alone.
    m_thumbnailMode = 0;
    // The mode has already been set to 0, so each early return below leaves a defined value. They
    // also come before beginGroup, so no group is left open.
    const QSharedPointer<Ptv::Core::ISettings> settings = Ptv::Core::ApplicationSettings::instance().getSettings();
    if (!settings)
        return;
    const QString key = getGraphUrl();
    if (key.isEmpty())
        return;
    // The group must be closed again on this shared settings object, or later keys would be
    // resolved inside it. Keep returns out of the stretch between the two calls.
    settings->beginGroup(QStringLiteral("session/graph/thumbnail_mode"));
    const QString mode = settings->value(key).toString();
    settings->endGroup();
    // Both "displayed" and "none" are read as 1; a key without a value, "all" or other text gives
    // 0. setThumbnailMode writes only "displayed" and "all".
    m_thumbnailMode = (mode == QLatin1String("displayed") || mode == QLatin1String("none")) ? 1 : 0;
}

void CompGraphController::setThumbnailMode(int mode)
{
    // The member is set first, so the mode holds for this controller even when there are no
    // settings to write to.
    m_thumbnailMode = mode;
    const QSharedPointer<Ptv::Core::ISettings> settings = Ptv::Core::ApplicationSettings::instance().getSettings();
    if (!settings)
        return;
    settings->beginGroup(QStringLiteral("session/graph/thumbnail_mode"));
    // Only zero or non-zero survives in the settings: a mode of 2 is kept as 2 in the member, is
    // written as "displayed" and loads as 1 next time.
    settings->setValue(getGraphUrl(), mode != 0 ? QStringLiteral("displayed") : QStringLiteral("all"));
    settings->endGroup();
}

// ---- Outputs ----------------------------------------------------------------------

OutputController* CompGraphController::getOutputController(int position) const
{
    // The sign is tested before the cast to size_t, where a negative position would turn into a
    // huge index.
    return position >= 0 && position < int(m_outputControllers.size()) ? m_outputControllers[std::size_t(position)]
                                                                        : nullptr;
}

OutputController* CompGraphController::getOutputControllerByUid(std::uint32_t uid) const
{
    // The output that alone holds the uid, found through the list's key
    // index, has its controller at its place in the mirror (checked): an
    // output node asks for its output each time it is linked.
    if (Graph* data = m_graph.get(); data && m_outputControllers.size() == data->graphOutputs.size()) {
        // Without a current index, or when the uid does not belong to exactly one item, sole is
        // null and position becomes -1. The walk below then answers, and with a duplicate uid it
        // returns the first controller holding it.
        ListKeyIndex* index = ListKeyIndex::of(data->graphOutputs);
        Ptv::Data::BaseObject* sole = index && index->isCurrent() ? index->soleItemWithNumber(uid) : nullptr;
        // The list finds the position in logarithmic time after removals,
        // never slower than the walk below.
        const std::int64_t position = sole ? data->graphOutputs.indexOf(sole) : -1;
        // No upper bound is tested because position lies below graphOutputs.size(), which was just
        // found equal to the number of controllers. The pointer comparison catches a mirror whose
        // order differs from the list for the moment.
        if (position >= 0 && m_outputControllers[std::size_t(position)]->getGraphOutput().get() == sole)
            return m_outputControllers[std::size_t(position)];
    }
    for (OutputController* output : m_outputControllers) {
        if (output->getUid() == uid)
            return output;
    }
    return nullptr;
}

// Compares identifiers as QString and returns the first match; the overload below compares the
// stored bytes.
OutputController* CompGraphController::getOutputControllerByIdentifier(const QString& identifier) const
{
    for (OutputController* output : m_outputControllers) {
        if (output->getIdentifier() == identifier)
            return output;
    }
    return nullptr;
}

OutputController* CompGraphController::getOutputControllerByIdentifier(const std::string& identifier) const
{
    for (OutputController* output : m_outputControllers) {
        // The controller may outlive its output's data, so the box is checked before the
        // identifier is read.
        const auto* data = output->getGraphOutput().get();
        if (data && data->identifier.value() == identifier)
            return output;
    }
    return nullptr;
}

// Searches the graph data, not the controllers, so the answer does not depend on the controller
// list being up to date. An unknown uid gives an empty box.
Ptv::Data::DataPointerBox<GraphOutput> CompGraphController::getGraphOutputByUid(std::uint32_t uid) const
{
    Graph* data = m_graph.get();
    if (!data)
        return {};
    for (Ptv::Data::BaseObject* child : data->graphOutputs) {
        auto* output = static_cast<GraphOutput*>(child);
        if (output->uid.value() == uid)
            return Ptv::Data::DataPointerBox<GraphOutput>(output);
    }
    return {};
}

// Returns 0 for an unknown uid, which a caller cannot tell from an output whose channels value is
// 0.
unsigned int CompGraphController::getGraphOutputChannels(std::uint32_t uid) const
{
    const auto output = getGraphOutputByUid(uid);
    return output ? output->channels.value() : 0u;
}

// Covers the whole paramInputs list, whichever kind of controller handles the input. An empty box
// means no graph or no such uid.
Ptv::Data::DataPointerBox<ParamInput> CompGraphController::getGraphInputByUid(std::uint32_t uid) const
{
    Graph* data = m_graph.get();
    if (!data)
        return {};
    for (Ptv::Data::BaseObject* child : data->paramInputs) {
        auto* input = static_cast<ParamInput*>(child);
        if (input->uid.value() == uid)
            return Ptv::Data::DataPointerBox<ParamInput>(input);
    }
    return {};
}

// A bridge refers to its output by uid, not by pointer, so the output is resolved anew at each
// call and the box is empty once the output is gone.
Ptv::Data::DataPointerBox<GraphOutput> CompGraphController::getGraphOutputOfBridge(
    const Ptv::MVXData::Content::CompOutputBridge& bridge) const
{
    return getGraphOutputByUid(bridge.output.value());
}

// The boxes follow the order of the controllers, so a position here is also valid for
// getRootOutputController while the list is unchanged. A box may be empty if its controller has
// lost its data.
std::vector<Ptv::Data::DataPointerBox<RootOutput>> CompGraphController::getRootOutputs() const
{
    std::vector<Ptv::Data::DataPointerBox<RootOutput>> boxes;
    boxes.reserve(m_rootOutputControllers.size());
    for (const RootOutputController* controller : m_rootOutputControllers)
        boxes.push_back(controller->getRootOutput());
    return boxes;
}

RootOutputController* CompGraphController::getRootOutputController(std::size_t position) const
{
    return position < m_rootOutputControllers.size() ? m_rootOutputControllers[position] : nullptr;
}

RootOutputController* CompGraphController::getRootOutputControllerForOutput(const OutputController* output) const
{
    if (!output)
        return nullptr;
    const std::uint32_t uid = output->getUid();
    for (RootOutputController* controller : m_rootOutputControllers) {
        // The two sides are matched by uid. The root output is checked first, so that a controller
        // without data is passed over instead of being asked for its uid.
        if (controller->getRootOutput() && controller->getOutputUid() == uid)
            return controller;
    }
    return nullptr;
}

// The graph stores the opposite flag, root.disabled, hence the negation. Without a graph the
// answer is false.
bool CompGraphController::isOutputComputationEnabled() const
{
    Graph* data = m_graph.get();
    return data && !data->root.disabled.value();
}

void CompGraphController::moveOutput(unsigned int from, unsigned int to)
{
    const GraphBox graph = m_graph;
    GraphEdits::run(
        [graph, from, to](Ptv::Data::ModificationContext& context) {
            // The list's move takes an offset, not a target position: from 3 to 1 gives -2. Both
            // values are made signed before subtracting, as an unsigned difference would wrap
            // around.
            if (Graph* target = graph.get())
                target->graphOutputs.move(context, from, std::int32_t(to) - std::int32_t(from));
            return true;
        },
        QString());
}

void CompGraphController::setDisableOutputComputation(bool disabled)
{
    const GraphBox graph = m_graph;
    GraphEdits::run(
        [graph, disabled](Ptv::Data::ModificationContext& context) {
            // Takes the stored sense directly: passing true makes isOutputComputationEnabled
            // return false.
            if (Graph* target = graph.get())
                target->root.disabled.setValue(context, disabled);
            return true;
        },
        QCoreApplication::translate("CompGraphController", "Change Disable Output Computation"));
}

// ---- Presets ----------------------------------------------------------------------

PresetController* CompGraphController::getPresetController(int position) const
{
    return position >= 0 && position < int(m_presetControllers.size()) ? m_presetControllers[std::size_t(position)]
                                                                        : nullptr;
}

// Labels need not be unique; like findPresetByLabel, this returns the last preset bearing the
// label.
PresetController* CompGraphController::getPresetControllerByLabel(const std::string& label) const
{
    return findPresetByLabel(QString::fromStdString(label));
}

PresetController* CompGraphController::findPresetByLabel(const QString& label) const
{
    // The last of that label: searched from the end, where a preset just
    // added stands.
    const std::string wanted = label.toStdString();
    for (auto preset = m_presetControllers.rbegin(); preset != m_presetControllers.rend(); ++preset) {
        if ((*preset)->getLabel() == wanted)
            return *preset;
    }
    return nullptr;
}

// Returns the controller of the new preset, or null if the label was refused, the preset was not
// made or this controller was destroyed during the edit.
PresetController* CompGraphController::addPreset(const std::string& label)
{
    // A name the package cannot store is refused before the preset is made.
    if (!isStorableText(label))
        return nullptr;
    const GraphBox graph = m_graph;
    std::string added;
    // A flag is kept besides the text because an empty label would look the same as no preset
    // added.
    bool made = false;
    // A slot of the edit's announcements may close this controller.
    const Ptv::Core::LifeGuard alive(this);
    GraphEdits::run(
        [graph, label, &added, &made](Ptv::Data::ModificationContext& context) {
            Graph* data = graph.get();
            if (data && DataController::createPreset(context, *data, label)) {
                added = label;
                made = true;
            }
            return true;
        },
        commandText("Add Preset"));
    // If an older preset has the same label, searching from the end is what yields the new one.
    // The guard is tested first, since the search reads this object's list.
    return made && alive ? findPresetByLabel(QString::fromStdString(added)) : nullptr;
}

void CompGraphController::movePreset(unsigned int from, unsigned int to)
{
    const GraphBox graph = m_graph;
    GraphEdits::run(
        [graph, from, to](Ptv::Data::ModificationContext& context) {
            // As in moveOutput, the target becomes a signed offset: from 0 to 2 gives +2.
            if (Graph* target = graph.get())
                target->presets.move(context, from, std::int32_t(to) - std::int32_t(from));
            return true;
        },
        QString());
}

// ---- Primary input ----------------------------------------------------------------

EntryInputController* CompGraphController::getPrimaryInputController() const
{
    // The graph keeps the primary input as a uid, which is looked up among the entry inputs only.
    Graph* data = m_graph.get();
    return data && m_inputs ? m_inputs->findPrimaryEntryInput(data->primaryInput.value()) : nullptr;
}

void CompGraphController::setPrimaryInputEntry(const EntryInputController* entry)
{
    // A null entry is ignored, so this method cannot clear the primary input. Choosing the current
    // one again makes no edit.
    if (!entry || entry == getPrimaryInputController())
        return;
    const GraphBox graph = m_graph;
    // The uid is read before the edit starts, so the edit does not need the entry's controller.
    const std::uint32_t uid = entry->getUid();
    GraphEdits::run(
        [graph, uid](Ptv::Data::ModificationContext& context) {
            if (Graph* target = graph.get())
                target->primaryInput.setValue(context, uid);
            return true;
        },
        QStringLiteral("Debug: Setting input entry as primary"));
}

} // namespace Ptv::MVXDataControl
