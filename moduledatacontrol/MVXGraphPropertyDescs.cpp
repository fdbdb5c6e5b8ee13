/*
 * Turns four kinds of compositing graph elements into module property descriptions. Each builder
 * takes the name and types through mvxPropertyDesc, fills in the metadata, and hands back in its
 * second argument a function that connects a slot to the element's change signal. Nothing is
 * connected here: the caller decides whether to use that function. The result is a snapshot, so
 * after a change the builder has to be called again for a fresh description.
 */
#include "moduledatacontrol/MVXGraphPropertyDescs.h"

#include <QObject>

#include "module/EnumDesc.h"
#include "module/PropertyDesc.h"
#include "module/Type.h"
#include "module/Value.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"
#include "mvxdatacontrol/graph/GraphAtomic.h"
#include "mvxdatacontrol/graph/InstanceDescription.h"
#include "mvxdatacontrol/graph/UsageController.h"
#include "mvxdatacontrol/graph/UsagesController.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

namespace Zel::ModuleDataControl {

using Ptv::Module::PropertyDesc;
using Ptv::Module::Type;
using Ptv::Module::Value;

namespace {

std::shared_ptr<PropertyDesc> mvxPropertyDesc(const std::string& name, std::vector<Type> types)
{
    // Without any type the property is void and accepts nothing.
    if (types.empty())
        return std::make_shared<PropertyDesc>(name, Type(Type::KindVoid));
    return std::make_shared<PropertyDesc>(name, std::move(types));
}

// The metadata takes a single usage, so the first one stands for the list: usages baseColor and
// normal give baseColor. A missing controller or an empty list gives an empty string, and the test
// must come first because front() on an empty list is undefined.
std::string mvxFirstUsage(const Ptv::MVXDataControl::UsagesController* usages)
{
    if (!usages || usages->getUsageControllers().empty())
        return {};
    return usages->getUsageControllers().front()->getName();
}

} // namespace

std::shared_ptr<PropertyDesc> createBaseParameterDesc(const Ptv::MVXDataControl::ParameterController& parameter,
                                                      WatchedSignal& watched)
{
    // Cleared before the early return, so the caller finds no signal to connect even when the
    // result is null.
    watched = nullptr;
    const Ptv::MVXData::Desc::Parameter* description = parameter.getParameterDesc();
    if (!description)
        return nullptr;
    // An identifier "time" becomes "$time" in the set of kind 0 and stays "time" in the others.
    // The prefix keeps such a parameter apart from a graph input that is also called "time".
    const std::string prefix = parameter.getParametersSetKind() == 0 ? "$" : "";
    auto desc = mvxPropertyDesc(prefix + description->identifier,
                                Ptv::MVXDataControl::getModuleTypes(int(description->type)));
    desc->setDefaultValue(Value::fromAny(description->defaultValue));
    auto& metadata = desc->getMetadata();
    metadata.set("gui::pin_hidden", "1");
    // The group is translated when the description is built and keeps that language until the next
    // build.
    metadata.setDisplayGroup(QObject::tr("MVX Graph Base Parameters").toStdString());
    metadata.setDisplayName(description->label);
    return desc;
}

std::shared_ptr<PropertyDesc> createInputParameterDesc(Ptv::MVXDataControl::TweakInputController& input,
                                                       WatchedSignal& watched)
{
    std::vector<Type> types = Ptv::MVXDataControl::getModuleTypes(int(input.getType()));
    // Without input data there are no items to look up, and the types from the flags stand as they
    // are.
    if (input.getInput()) {
        const Ptv::MVXDataControl::ParamInputStruct record(input.getInput());
        // The description is needed just for its items, which are copied into the enumeration; the
        // unique pointer frees it at the end of this block.
        const std::unique_ptr<Ptv::MVXData::Desc::Parameter> description(
            Ptv::MVXDataControl::buildParameterDescFromInput(record, 0));
        // The test on the types protects front() below. An input without types stays void even if
        // it has items.
        if (description && !description->enumItems.empty() && !types.empty()) {
            auto enumeration = std::make_shared<Ptv::Module::EnumDesc>("");
            for (const auto& item : description->enumItems)
                enumeration->addItem(item.label, item.value);
            // Replaces the first type and leaves the rest: types A and B become the enumeration
            // and B, so B is still accepted.
            types.front() = Type::makeEnum(enumeration, Type::ModifierNone);
        }
    }
    auto desc = mvxPropertyDesc(input.getIdentifierStdString(), std::move(types));
    desc->setDefaultValue(Value::fromAny(input.getDefaultValue()));
    auto& metadata = desc->getMetadata();
    metadata.set("gui::pin_hidden", "1");
    metadata.setDisplayName(input.getLabel().toStdString());
    metadata.setDescription(input.getDescription().toStdString());
    QString group = QObject::tr("MVX Graph Inputs");
    // A group "Blur" gives "MVX Graph Inputs/Blur"; an empty one leaves the heading alone, without
    // a trailing slash.
    if (!input.getGroup().isEmpty())
        group += QLatin1Char('/') + input.getGroup();
    metadata.setDisplayGroup(group.toStdString());
    // The function holds the input by reference, so it may be called only while the input exists.
    // It returns a plain connection, and the caller has to keep it to be able to end it.
    watched = [&input](const std::function<void()>& slot) { return input.dataChanged.connect(slot); };
    return desc;
}

// Differs from createInputParameterDesc in that no default value is set, the properties are hidden
// instead of the pin, and the group is used as it stands, without the common heading.
std::shared_ptr<PropertyDesc> createEntryInputDesc(Ptv::MVXDataControl::EntryInputController& input,
                                                   WatchedSignal& watched)
{
    auto desc = mvxPropertyDesc(input.getIdentifierStdString(), Ptv::MVXDataControl::getModuleTypes(int(input.getType())));
    auto& metadata = desc->getMetadata();
    metadata.set("gui::properties_hidden", "1");
    metadata.setDisplayName(input.getLabel().toStdString());
    metadata.setDescription(input.getDescription().toStdString());
    metadata.setDisplayGroup(input.getGroup().toStdString());
    metadata.setUsage(mvxFirstUsage(input.getUsagesController()));
    watched = [&input](const std::function<void()>& slot) { return input.dataChanged.connect(slot); };
    return desc;
}

// Sets no hiding flag, so neither pin nor properties are marked hidden, and gives no default
// value. The signal to follow is outputChanged, where the inputs use dataChanged.
std::shared_ptr<PropertyDesc> createOutputDesc(Ptv::MVXDataControl::OutputController& output, WatchedSignal& watched)
{
    auto desc = mvxPropertyDesc(output.getIdentifier().toStdString(),
                                Ptv::MVXDataControl::getModuleTypes(int(output.getTypeFlags())));
    auto& metadata = desc->getMetadata();
    metadata.setDisplayName(output.getLabel().toStdString());
    metadata.setDescription(output.getDescription().toStdString());
    metadata.setDisplayGroup(output.getGroup().toStdString());
    metadata.setUsage(mvxFirstUsage(output.getUsagesController()));
    watched = [&output](const std::function<void()>& slot) { return output.outputChanged.connect(slot); };
    return desc;
}

} // namespace Zel::ModuleDataControl
