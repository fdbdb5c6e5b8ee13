/*
 * Builds the description of a graph-instance node from the graph it instances, or a ghost
 * description when the graph pointer is null. buildInstanceDescription first settles which input
 * is the primary one, since buildParameterDescFromInput needs that uid to set its flags. It then
 * turns the graph's inputs into parameters of one set and the node's output bridgings into
 * outputs. Bridgings are matched to graph outputs by identifier, and describeInstanceOutput fills
 * in either the found output's attributes or a ghost text. Nothing here writes to the graph or the
 * node.
 */
#include "mvxdatacontrol/graph/InstanceDescription.h"

#include <unordered_map>

#include <QCoreApplication>
#include <QStringList>

#include "data/Vec.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::OutputBridging;
using Ptv::MVXData::Content::ParamInput;
using Ptv::MVXData::Desc::Filter;
using Ptv::MVXData::Desc::Parameter;
using Ptv::MVXData::Desc::ParametersSet;

namespace {

// Looks the text up in the translation context of the filters; Qt hands back the source text
// itself when no translation is installed.
QString instanceFiltersText(const char* text)
{
    return QCoreApplication::translate("Ptv::MVXData::Desc::Filters", text);
}

/// Whether the "clamp" widget option keeps the value in its range.
bool instanceInputClamped(const ParamInputStruct::GuiProperties& properties)
{
    const QString& clamp = Ptv::MVXData::Desc::getProperty(properties, "clamp");
    // A missing option means unclamped, while one that is present but not a number, such as "yes",
    // counts as clamped. So "False" and "0" give false, and "1" and "yes" give true.
    if (!properties.count("clamp"))
        return false;
    if (clamp.toLower() == QLatin1String("false"))
        return false;
    bool ok = false;
    const int value = clamp.toInt(&ok, 10);
    return !ok || value != 0;
}

/// The default of a drop-down input as an item value; none for a default
/// that is not an integer.
bool instanceDropDownDefault(const boost::any& value, int& result)
{
    // The pointer form of any_cast gives null for another held type instead of throwing, so each
    // type can be tried in turn. When none fits, the result is left untouched and the caller has
    // to look at the returned flag.
    if (const auto* vector = boost::any_cast<Ptv::Data::Vec<int, 1>>(&value)) {
        result = (*vector)[0];
        return true;
    }
    if (const auto* number = boost::any_cast<unsigned int>(&value)) {
        result = int(*number);
        return true;
    }
    return false;
}

// Makes a new, empty set for each description, because the caller goes on to add its own
// parameters to it.
std::shared_ptr<ParametersSet> instanceMainSet()
{
    return std::make_shared<ParametersSet>(1, "Instance_parameters", "Instance Parameters", std::string());
}

} // namespace

Parameter* buildParameterDescFromInput(const ParamInputStruct& input, std::uint32_t primaryUid)
{
    const ParamInputStruct::GuiProperties& properties = input.guiProperties();
    const int unclamped = instanceInputClamped(properties) ? 0 : InstanceUnclamped;
    const std::string label = (input.label().isEmpty() ? input.identifier() : input.label()).toStdString();
    int flags = unclamped;
    Parameter::EnumItems items;
    // The primary test comes first, so a primary input gets neither the drop-down flag nor items,
    // even when its widget is a "dropdownlist". An unclamped primary input ends with 64 | 32 = 96.
    if (input.uid() == primaryUid) {
        flags |= InstancePrimaryInput;
    } else if (Ptv::MVXData::Desc::getProperty(properties, "editorID") == QLatin1String("dropdownlist")) {
        flags |= InstanceDropDown;
        // Empty parts are kept because the pairs are found by position: dropping an empty label
        // would shift every value and label after it.
        const QStringList parts =
            Ptv::MVXData::Desc::getProperty(properties, "parameters").split(QLatin1Char(';'), Qt::KeepEmptyParts);
        int defaultValue = 0;
        const bool hasDefault = instanceDropDownDefault(input.defaultValue(), defaultValue);
        // The part at index 0 is not an item, and pairs start at index 1. For "x;0;Low;1;High" the
        // loop reads 0 with "Low" at i = 1 and 1 with "High" at i = 3, then stops. A last value
        // without a label makes no item.
        for (qsizetype i = 1; i + 1 < parts.size(); i += 2) {
            bool ok = false;
            int value = parts.at(i).toInt(&ok, 10);
            // A value that does not parse still yields an item, with value 0, so its label stays
            // in the list.
            if (!ok)
                value = 0;
            Parameter::EnumItem item;
            item.identifier = parts.at(i + 1).toStdString();
            item.value = value;
            // The flag from instanceDropDownDefault is needed here: without it an item of value 0
            // would be marked whenever the default could not be read, since defaultValue starts at
            // 0.
            item.flags = hasDefault && value == defaultValue ? Ptv::MVXData::Desc::DEFAULT_ITEM : 0;
            item.label = item.identifier;
            items.push_back(std::move(item));
        }
    }
    auto* parameter = new Parameter(input.identifier().toStdString(), int(input.type()), input.isConnectable(), flags,
                                    input.defaultValue(), label, input.description().toStdString(), properties);
    // The items are set after construction, as they are not among the constructor's arguments; the
    // list is empty for anything but a drop-down.
    parameter->enumItems = std::move(items);
    return parameter;
}

Filter::Output describeInstanceOutput(std::uint32_t uid, const std::string& identifier, const GraphOutput* found)
{
    Filter::Output output;
    output.uid = int(uid);
    output.identifier = identifier;
    // The uid and identifier come from the bridging in both cases. The type is set just for a
    // found output, so a ghost entry keeps the type a new Filter::Output starts with.
    if (found) {
        const Ptv::MVXData::Content::Attributes& attributes = found->attributes;
        output.category = attributes.category.value();
        output.label = attributes.label.value();
        output.author = attributes.author.value();
        output.authorURL = attributes.authorURL.value();
        output.tags = attributes.tags.value();
        output.description = attributes.description.value();
        output.usertags = attributes.usertags.value();
        output.type = int(found->channels.value());
    } else {
        output.description = instanceFiltersText("Mismatched output reference").toStdString();
        // The identifier replaces %1 after the translation, so that one translated text serves all
        // identifiers.
        output.label = instanceFiltersText("Ghost Output Entry \"%1\"")
                           .arg(QString::fromStdString(identifier))
                           .toStdString();
    }
    return output;
}

std::shared_ptr<Filter> buildInstanceDescription(const Ptv::MVXData::Content::Graph* graph,
                                                 const Ptv::MVXData::Content::CompNode& node)
{
    // May be null when the node's implementation is not an instance; the description then gets its
    // parameters but no outputs.
    const auto* instance = node.compImplementation.childAs<Ptv::MVXData::Content::CompInstance>();
    std::shared_ptr<ParametersSet> main = instanceMainSet();
    std::shared_ptr<Filter> description;
    if (graph) {
        description = std::make_shared<Filter>("compinstance", Ptv::MVXData::Desc::FILTER_COMPINSTANCE, 0,
                                               graph->identifier.value(),
                                               graph->attributes.description.value());
        Filter::addCommonParameters(description);
        std::uint32_t primary = 0;
        bool primaryFound = false;
        // The first input of type 1 or 2 is the fallback, and the graph's own primaryInput
        // replaces it when it names an input of one of those types. With inputs 5 (type 3), 7
        // (type 1) and 9 (type 2), a primaryInput of 9 gives 9, while 0 or 5 gives 7.
        for (const Ptv::Data::BaseObject* child : graph->paramInputs) {
            const auto* input = static_cast<const ParamInput*>(child);
            if (input->type.value() != 1 && input->type.value() != 2)
                continue;
            if (primary == 0 && !primaryFound) {
                primary = input->uid.value();
                primaryFound = true;
            }
            if (graph->primaryInput.value() != 0 && input->uid.value() == graph->primaryInput.value()) {
                primary = input->uid.value();
                break;
            }
        }
        // This second pass covers inputs of all types, and must follow the first because the
        // primary uid may come from the last input.
        for (Ptv::Data::BaseObject* child : graph->paramInputs) {
            const ParamInputStruct record(Ptv::Data::DataPointerBox<ParamInput>(static_cast<ParamInput*>(child)));
            main->addParameter(buildParameterDescFromInput(record, primary));
        }
        description->addParametersSet(main);
        if (instance) {
            // The graph's outputs by identifier, the first of each: an
            // instance of a graph of thousands of outputs finds each at once.
            std::unordered_map<std::string, const GraphOutput*> outputsByIdentifier;
            // The map borrows pointers into the graph and lives no longer than this block; emplace
            // leaves an identifier already present as it is.
            for (const Ptv::Data::BaseObject* candidate : graph->graphOutputs) {
                const auto* graphOutput = static_cast<const GraphOutput*>(candidate);
                outputsByIdentifier.emplace(graphOutput->identifier.value(), graphOutput);
            }
            // Outputs follow the order of the node's bridgings, not that of the graph's outputs,
            // and a graph output without a bridging does not appear.
            for (const Ptv::Data::BaseObject* child : instance->outputBridgings) {
                const auto* bridging = static_cast<const OutputBridging*>(child);
                const auto held = outputsByIdentifier.find(bridging->identifier.value());
                Filter::Output output = describeInstanceOutput(
                    bridging->uid.value(), bridging->identifier.value(),
                    held == outputsByIdentifier.end() ? nullptr : held->second);
                description->outputs.push_back(std::move(output));
            }
        }
        return description;
    }
    description = std::make_shared<Filter>("compinstance", Ptv::MVXData::Desc::FILTER_COMPINSTANCE, 0, "Ghost Graph",
                                           "Represents a graph which cannot be located in any of the loaded Packages");
    Filter::addCommonParameters(description);
    // Without a graph there is nothing to match against, so these outputs carry the uid and
    // identifier alone, without the ghost label that describeInstanceOutput gives.
    if (instance) {
        for (const Ptv::Data::BaseObject* child : instance->outputBridgings) {
            const auto* bridging = static_cast<const OutputBridging*>(child);
            Filter::Output output;
            output.uid = int(bridging->uid.value());
            output.identifier = bridging->identifier.value();
            description->outputs.push_back(std::move(output));
        }
    }
    // Every linked input of a ghost keeps a connectable input of its name.
    for (const Ptv::Data::BaseObject* child : node.connections) {
        const std::string& identifier = static_cast<const Ptv::MVXData::Content::Connection*>(child)->identifier.value();
        // Type 1 and the connectable flag are fixed here because the real input cannot be
        // consulted; the identifier doubles as the label.
        main->addParameter(new Parameter(identifier, 1, true, 0, identifier, std::string()));
    }
    description->addParametersSet(main);
    return description;
}

} // namespace Ptv::MVXDataControl
