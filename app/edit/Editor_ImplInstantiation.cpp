// Instantiation: the new graph's outputs, connected inputs, exposed
// parameters and presets, built around the instance of the input graph.
#include "app/edit/Editor_Impl.h"

#include "app/KestruneLog.h"
#include "app/KestruneSingleProcessingError.h"
#include "app/edit/GraphAttributeOptions.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/RootOutput.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/InputInfo.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/UsageController.h"
#include "mvxdatacontrol/graph/UsagesController.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/PresetController.h"
#include "mvxdatacontrol/params/PresetInputController.h"
#include "mvxdatacontrol/params/TweakInputController.h"
#include "mvxdatacontrol/resources/RootOutputController.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

using Ptv::MVXDataControl::CompGraphController;
using Ptv::MVXDataControl::CompInstanceNodeController;
using Ptv::MVXDataControl::InputsController;

namespace ProgramCommand {

namespace {

// Builds the interface of a new graph around an instance of the input graph. Each step reads an
// item of the input graph or the instance, makes its counterpart in m_outputGraph, copies the
// attributes where there are any and ties it to the instance. Parameters have to be exposed before
// the presets are copied, because preset values are attached to the inputs found in the new graph.
// The options name what is left out, and two cursors stack the new nodes in columns. An item that
// cannot be made or linked throws a KestruneSingleProcessingError, which ends the step.
constexpr double instantiationNodeSpacing = 128.;

// Repeated names collapse, and an option that yields no names gives an empty set, which filters
// nothing out.
QSet<QString> asSet(const QStringList& names)
{
    return QSet<QString>(names.cbegin(), names.cend());
}

// The usages of a graph output or an image input, as records for a new one.
QList<CompGraphController::Usage> usageRecordsOf(const Ptv::MVXDataControl::UsagesController* usages)
{
    // Stays empty when there is no usages controller, so the new node is simply made without
    // usages.
    QList<CompGraphController::Usage> records;
    if (!usages)
        return records;
    for (const Ptv::MVXDataControl::UsageController* usage : usages->getUsageControllers()) {
        const Ptv::MVXDataControl::UsageController::UsageRecord record = usage->getUsage();
        records.append({record.name, record.components, record.colorSpace});
    }
    return records;
}

// One undoable copy of the interface attributes (attributes record, group,
// visibility condition) of a graph output or input into another.
template <typename Interface>
void copyInterfaceAttributes(const Ptv::Data::DataPointerBox<Interface>& source,
                             const Ptv::Data::DataPointerBox<Interface>& destination, const char* undoText)
{
    // Works for any interface type with attributes, group and visibleIf. If either box no longer
    // yields an object, the edit returns false before it has changed anything.
    Ptv::MVXDataControl::GraphEdits::run(
        [source, destination](Ptv::Data::ModificationContext& context) {
            const Interface* from = source.get();
            Interface* to = destination.get();
            if (!from || !to)
                return false;
            GraphAttributeOptions::copyGraphAttributes(to->attributes, context, from->attributes);
            to->group.setValue(context, from->group.value());
            to->visibleIf.setValue(context, from->visibleIf.value());
            return true;
        },
        QCoreApplication::translate("QObject", undoText));
}

} // namespace

// Walks the connectors of the instance rather than the outputs of the input graph, because the
// connector is what gets linked. The output with the same identifier supplies type, usages,
// attributes and format.
void Editor_Impl::processInstanceOutputs(CompGraphController* inputGraph, const CompInstanceNodeController* instance)
{
    // Looked up once per output: a set, however many names are given.
    const QSet<QString> removed = asSet(listOption("remove-output"));
    // Connectors are read before anything is added: the list is the
    // instance's, which the new nodes do not change.
    const QList<Ptv::MVXDataControl::OutputConnectorController*> connectors = instance->getOutputConnectorControllers();
    // The input graph's outputs by identifier (the first of each, as the
    // graph's own search answers): they stay as they are meanwhile.
    QHash<QString, Ptv::MVXDataControl::OutputController*> sources;
    // The test before the insertion matters: QHash::insert would overwrite, and the last of two
    // outputs with the same identifier would win instead of the first.
    for (Ptv::MVXDataControl::OutputController* output : inputGraph->getOutputControllers()) {
        const QString identifier = output->getIdentifier();
        if (!sources.contains(identifier))
            sources.insert(identifier, output);
    }
    for (Ptv::MVXDataControl::OutputConnectorController* connector : connectors) {
        const QString connectorIdentifier = QString::fromStdString(connector->getIdentifier());
        // value() gives a null pointer for an unknown identifier, which is reported as an error
        // instead of being skipped.
        Ptv::MVXDataControl::OutputController* source = sources.value(connectorIdentifier);
        if (!source)
            throw KestruneSingleProcessingError(
                QStringLiteral("Output \"%1\" of the instance has no output in graph \"%2\".")
                    .arg(connectorIdentifier, inputGraph->getGraphUrl()));
        const QString identifier = source->getIdentifier();
        // Tested after the lookup, so a connector without a source output is an error even when
        // its name is listed for removal.
        if (removed.contains(identifier))
            continue;

        // The new output starts with the instanced output's own type; the
        // output node then follows what its link brings.
        auto* node = m_outputGraph->addOutputNode(identifier, source->getTypeFlags(),
                                                  usageRecordsOf(source->getUsagesController()));
        if (!node)
            throw KestruneSingleProcessingError(
                QStringLiteral("Could not create output node \"%1\".").arg(identifier));
        copyInterfaceAttributes(source->getGraphOutput(), node->getGraphOutput(), "Copy output attributes");

        // Format and mipmaps are copied only when both outputs have a root output. Otherwise the
        // new output keeps the settings it was created with.
        const auto sourceRoot = source->findRootOutput();
        Ptv::MVXDataControl::OutputController* created = node->getOutputController();
        if (sourceRoot && created) {
            if (const auto createdRoot = created->findRootOutput()) {
                const Ptv::MVXDataControl::RootOutputController from(sourceRoot.get());
                Ptv::MVXDataControl::RootOutputController to(createdRoot.get());
                to.setFormat(from.getFormat());
                to.setMipmaps(from.getMipmaps());
            }
        }

        // Only outputs that are really made move the cursor: from y = 0, three outputs with the
        // second one removed end up at 0 and 128.
        node->setPosition(m_outputCursor);
        m_outputCursor.ry() += instantiationNodeSpacing;

        // The instance feeds the output node, so its connector is the source and the node's first
        // input the target. The size test guards first(), which needs a non-empty list.
        const auto& inputs = node->getInputConnectorControllers();
        if (inputs.isEmpty()
            || !Ptv::MVXDataControl::GraphController::createLink(connector, inputs.first()))
            throw KestruneSingleProcessingError(
                QStringLiteral("Could not link output \"%1\" of the instance to its output node.").arg(identifier));
    }
}

// Follows the order of the names in the option, so the input nodes are stacked in that order. Each
// name has to exist twice: as a connector of the instance, to link to, and as an image input of
// the input graph, to copy usages and attributes from.
void Editor_Impl::processInputConnectionsToInstance(InputsController* inputs,
                                                    const CompInstanceNodeController* instance)
{
    if (!given("connect-input"))
        return;
    // The input graph's inputs stay as they are while the new graph grows.
    const std::optional<InputsController::EntryIndex> entries =
        inputs ? std::make_optional<InputsController::EntryIndex>(*inputs) : std::nullopt;
    for (const QString& name : listOption("connect-input")) {
        Ptv::MVXDataControl::InputConnectorController* connector =
            instance->getInputConnectorController(name.toStdString());
        if (!connector)
            throw KestruneSingleProcessingError(QStringLiteral("--%1 cannot find input \"%2\" in graph.")
                                                    .arg(QStringLiteral("connect-input"), name));
        // Only image inputs become input nodes; a value input shown as a
        // connector is exposed as a parameter instead.
        Ptv::MVXDataControl::EntryInputController* entry = entries ? entries->findByIdentifierText(name) : nullptr;
        // Also reached when the input graph has no inputs controller, as there is then no index to
        // search.
        if (!entry)
            throw KestruneSingleProcessingError(
                QStringLiteral("--%1 cannot find image input \"%2\" in graph.").arg(QStringLiteral("connect-input"), name));

        const Ptv::MVXDataControl::ConnectorTypeRecord type = connector->getConnectionInfo();
        // Reduces the connector's type to one of two values: 1 when the flag under mask 1 is set,
        // whatever else is, and 2 in all other cases.
        const unsigned int inputType = type.maskedFlags(1) ? 1u : 2u;
        auto* node = m_outputGraph->addInputNode(name, inputType, usageRecordsOf(entry->getUsagesController()));
        // Null when the node was not made as well as when it has no input controller, so one test
        // covers both.
        Ptv::MVXDataControl::EntryInputController* created = node ? node->getInputController() : nullptr;
        if (!created)
            throw KestruneSingleProcessingError(QStringLiteral("Could not create input node \"%1\".").arg(name));
        copyInterfaceAttributes(entry->getInput(), created->getInput(), "Copy input attributes");

        // This cursor is also used for the nodes of connected images, so both kinds share one
        // column without overlapping.
        node->setPosition(m_inputCursor);
        m_inputCursor.ry() += instantiationNodeSpacing;

        const auto& outputs = node->getOutputConnectorControllers();
        // The new node feeds the instance, so here its output is the source, the reverse of the
        // output nodes above.
        if (outputs.isEmpty() || !Ptv::MVXDataControl::GraphController::createLink(outputs.first(), connector))
            throw KestruneSingleProcessingError(
                QStringLiteral("Could not link input node \"%1\" to the instance.").arg(name));
    }
}

// Gives the new graph one input per parameter of the instance that is neither connectable nor
// hidden, then lets that input drive the parameter. A value set on the new graph thus reaches the
// instance.
void Editor_Impl::processAndExposeInstanceParameters(InputsController* inputs,
                                                     const CompInstanceNodeController* instance)
{
    // Nothing is exposed in this case, and copyInstancePresets leaves early on the same flag.
    if (flag(QStringLiteral("hide-parameters")))
        return;
    const QSet<QString> hidden = asSet(listOption("hide-parameter"));
    const std::shared_ptr<Ptv::MVXData::Desc::Filter> description = instance->getFilterDesc();
    const std::shared_ptr<Ptv::MVXData::Desc::ParametersSet> main =
        description ? description->getParametersSet("__main__") : nullptr;
    // An instance without a description or without this parameter set has nothing to expose; that
    // is no error.
    if (!main)
        return;

    // May be null. This is reported only at the first parameter to expose, so a graph with nothing
    // to expose still passes.
    InputsController* created = m_outputGraph->getInputsController();
    // The input graph's inputs stay as they are while the new graph grows.
    const std::optional<InputsController::TweakIndex> sources =
        inputs ? std::make_optional<InputsController::TweakIndex>(*inputs) : std::nullopt;
    for (const Ptv::MVXData::Desc::Parameter* parameter : main->parameters) {
        if (!parameter || parameter->isConnectable)
            continue;
        const QString identifier = QString::fromStdString(parameter->identifier);
        if (hidden.contains(identifier))
            continue;

        // Only the type is given at creation; the description applied below supplies the rest.
        // That has to happen before the identifier and type are read back for the driving
        // function.
        Ptv::MVXDataControl::TweakInputController* input =
            created ? created->addTweakInput(unsigned(parameter->type), QString()) : nullptr;
        if (!input)
            throw KestruneSingleProcessingError(
                QStringLiteral("Could not expose parameter \"%1\" of the instance as a graph input.").arg(identifier));
        input->setTweakFromParameterDesc(*parameter);

        if (Ptv::MVXDataControl::TweakInputController* source =
                sources ? sources->findByIdentifier(parameter->identifier) : nullptr)
            copyInterfaceAttributes(source->getInput(), input->getInput(), "Copy tweak attributes");

        Ptv::MVXDataControl::ParameterController* driven = instance->getParameterController(parameter->identifier);
        Ptv::MVXData::Desc::InputInfo info;
        // Taken from the input just made and not from the parameter, because the function must
        // refer to the graph input under the name it really has. The error message below shows
        // both names for the same reason.
        info.identifier = input->getIdentifierStdString();
        info.type = input->getType();
        // A parameter the instance does not know and a failed switch are treated alike. An exposed
        // input that drives nothing would look usable but have no effect, so the step stops
        // instead.
        if (!driven || !driven->switchToFunctionFromInput(info))
            throw KestruneSingleProcessingError(
                QStringLiteral("Could not drive parameter \"%1\" of the instance by graph input \"%2\".")
                    .arg(identifier, input->getIdentifier()));
    }
}

// Has to run after the parameters are exposed: each value is matched by identifier to an input of
// the new graph, and values without a match are left out.
void Editor_Impl::copyInstancePresets(CompGraphController* inputGraph)
{
    // With all parameters hidden the presets would have no inputs to set, so that flag ends the
    // copy just as removing all presets does.
    if (flag(QStringLiteral("remove-all-presets")) || flag(QStringLiteral("hide-parameters")))
        return;
    const QSet<QString> removed = asSet(listOption("remove-preset"));
    const QSet<QString> hidden = asSet(listOption("hide-parameter"));
    InputsController* inputs = m_outputGraph->getInputsController();
    // Only presets are added here: the new graph's inputs stay as they are.
    const std::optional<InputsController::TweakIndex> inputIndex =
        inputs ? std::make_optional<InputsController::TweakIndex>(*inputs) : std::nullopt;

    // A copy, taken before the loop adds presets to a graph.
    const std::vector<Ptv::MVXDataControl::PresetController*> presets(inputGraph->getPresetControllers().begin(),
                                                                      inputGraph->getPresetControllers().end());
    for (const Ptv::MVXDataControl::PresetController* preset : presets) {
        const QString label = QString::fromStdString(preset->getLabel());
        // Presets are matched by label, so when several share a listed label all of them are left
        // out.
        if (removed.contains(label))
            continue;
        // Made before its values are looked at, which is why a hidden parameter found later has to
        // remove it again.
        Ptv::MVXDataControl::PresetController* copy = m_outputGraph->addPreset(preset->getLabel());
        if (!copy)
            throw KestruneSingleProcessingError(QStringLiteral("Could not create preset with label \"%1\".").arg(label));

        for (std::uint32_t i = 0; i < preset->getPresetInputCount(); ++i) {
            const Ptv::MVXDataControl::PresetInputController* value = preset->getPresetInputController(i);
            const QString identifier = QString::fromStdString(value->getIdentifier());
            // One hidden parameter drops the whole preset, not just its value. With values a, b
            // and c and b hidden, a is added first, b removes the copy and c is never read.
            if (hidden.contains(identifier)) {
                logKestruneWarning(
                    QStringLiteral("Presets \"%1\" is using parameters \"%2\", but it has been hidden by option "
                                   "--%3. Preset \"%1\" shall not be included to output mvx file.")
                        .arg(label, identifier, QStringLiteral("hide-parameter")));
                m_outputGraph->removePreset(copy);
                copy = nullptr;
                // Needed, not just a shortcut: the copy is gone, and the next round would add a
                // value through a null pointer.
                break;
            }
            Ptv::MVXDataControl::TweakInputController* input =
                inputIndex ? inputIndex->findByIdentifier(value->getIdentifier()) : nullptr;
            // A parameter that was not exposed though not named as hidden costs only its own
            // value. The preset stays, with fewer values than its source.
            if (!input)
                continue;
            // The uid must be that of the new graph's input, as the source preset belongs to
            // another graph. Identifier, value and type are taken over from the source.
            copy->addPresetInput(input->getUid(), value->getIdentifier(), value->getValue(), value->getType());
        }
    }
}

} // namespace ProgramCommand
