/*
 * Edits and reads one graph input: its type, default value, texts and widget settings. The setters
 * go through `run`, which resolves the input again inside a `GraphEdits` step and hands it to the
 * edit with the modification context. Setters that take texts or values test them for storability
 * first and stop before a step is made. In the other direction, a message about the default value
 * is passed on through `defaultValueChanged`, and the drop-down readers parse the widget options
 * that `applyGuiProperties` fills.
 */
#include "mvxdatacontrol/params/TweakInputController.h"

#include <QCoreApplication>
#include <QStringList>

#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Option.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/OptionsController.h"
#include "mvxdatacontrol/params/InputIdentifier.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::ParamInput;

namespace {

// A text without a translation comes back unchanged. Identifiers pass through here as well as
// labels, so what is stored can depend on the translators installed at that moment.
QString tweakFilterText(const std::string& text)
{
    return QCoreApplication::translate("Ptv::MVXData::Desc::Filters", text.c_str());
}

/// The texts and the default an input takes from a node parameter's
/// description, as `applyParameterDesc` writes them.
ParamInputStruct recordOfDescription(const Ptv::MVXData::Desc::Parameter& description)
{
    // This record serves only the storability test and is not applied to an input. A text that
    // `applyParameterDesc` newly writes has to be added here too, or it would escape that test.
    ParamInputStruct record;
    record.setIdentifier(tweakFilterText(description.identifier));
    record.setDescription(tweakFilterText(description.description));
    record.setLabel(tweakFilterText(description.label));
    record.setDefaultValue(description.defaultValue);
    record.guiProperties() = description.properties;
    return record;
}

} // namespace

TweakInputController::TweakInputController(const InputBox& input)
    : InputController(input)
    , defaultValueChanged(*this)
{
}

TweakInputController::~TweakInputController() = default;

bool TweakInputController::run(const std::function<bool(Ptv::Data::ModificationContext&, ParamInput&)>& edit)
{
    // The edit captures the box, not a raw pointer, and resolves it when the step runs. If the
    // input is gone by then, `edit` is not called and the step returns false, just as when `edit`
    // itself fails.
    const InputBox input = getInput();
    return GraphEdits::run(
        [input, edit](Ptv::Data::ModificationContext& context) {
            ParamInput* data = input.get();
            return data && edit(context, *data);
        },
        QString(), m_mergeKey);
}

void TweakInputController::setType(unsigned int type)
{
    // The result is not reported: when the input is gone, this does nothing.
    run([type](Ptv::Data::ModificationContext& context, ParamInput& input) {
        input.type.setValue(context, type);
        return true;
    });
}

bool TweakInputController::setDefaultValue(const boost::any& value)
{
    // A value of another type is refused and the edit rolled back: the
    // caller learns that nothing was stored. A text the package cannot
    // store is refused before any step is made.
    if (!isStorableValue(value))
        return false;
    return run([value](Ptv::Data::ModificationContext& context, ParamInput& input) {
        return DataController::setConstantValue(context, input, value);
    });
}

/// A record, properties or a description holding a text the package cannot
/// store is refused before any step is made, with the reason on the log:
/// stored, it would fail every later save of the package.
bool TweakInputController::isStorable(const QString& unstorable) const
{
    // An empty argument means that no unstorable text was found; otherwise it is the wording that
    // opens the warning.
    if (unstorable.isEmpty())
        return true;
    // The input may be gone by now; the warning then shows an empty identifier.
    const ParamInput* input = getInput().get();
    warnUnstorable(QStringLiteral("%1 given to input \"%2\"")
                       .arg(unstorable, input ? QString::fromStdString(input->identifier.value()) : QString()));
    return false;
}

bool TweakInputController::setGuiProperties(const Ptv::MVXData::Desc::Properties& properties)
{
    if (!isStorable(unstorablePropertyOf(properties)))
        return false;
    // Nothing is cleared first, unlike in `applyParameterDesc`, which empties the options before
    // it applies the properties.
    return run([properties](Ptv::Data::ModificationContext& context, ParamInput& input) {
        applyGuiProperties(context, input, properties);
        return true;
    });
}

void TweakInputController::setTweakFromParamInputStruct(const ParamInputStruct& record)
{
    if (!isStorable(unstorableFieldOf(record)))
        return;
    run([record](Ptv::Data::ModificationContext& context, ParamInput& input) {
        updateParamInputFromStruct(record, input, context);
        return true;
    });
}

void TweakInputController::setTweakFromParameterDesc(const Ptv::MVXData::Desc::Parameter& description)
{
    // The test runs on the translated texts, because those are what `applyParameterDesc` stores.
    if (!isStorable(unstorableFieldOf(recordOfDescription(description))))
        return;
    const Ptv::MVXData::Desc::Parameter copy = description;
    run([copy](Ptv::Data::ModificationContext& context, ParamInput& input) {
        applyParameterDesc(context, input, copy);
        return true;
    });
}

void TweakInputController::applyGuiProperties(Ptv::Data::ModificationContext& context, ParamInput& input,
                                              const Ptv::MVXData::Desc::Properties& properties)
{
    // "editorID" names the widget and every other key goes to its options. For example, "editorID"
    // = "dropdownlist" with "parameters" = "2;0;Off;1;On" gives a widget whose items
    // `getDropDownItems` can read back.
    for (const auto& [key, value] : properties) {
        if (key == "editorID")
            input.defaultWidget.name.setValue(context, value.toStdString());
        else
            OptionsController::applyOption(context, input.defaultWidget.options, key, value.toStdString());
    }
}

void TweakInputController::applyParameterDesc(Ptv::Data::ModificationContext& context, ParamInput& input,
                                              const Ptv::MVXData::Desc::Parameter& description)
{
    // The input's own identifier is not taken from it: shaping an input
    // after the description it already follows keeps the identifier that
    // functions read it by.
    auto* list = dynamic_cast<Ptv::Data::ContainerList<ParamInput>*>(input.parent());
    // `list` is null when the input has no parent or its parent is not a list of inputs.
    const QString identifier = getUniqueInputIdentifier(
        tweakFilterText(description.identifier), tweakFilterText("input"),
        Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<ParamInput>>(list), &input);
    input.identifier.setValue(context, identifier.toStdString());
    input.attributes.description.setValue(context, tweakFilterText(description.description).toStdString());
    input.attributes.label.setValue(context, tweakFilterText(description.label).toStdString());
    // Type 258 is stored as 256, and 2049, 2304 and 2307 as 2048. Any other type leaves the
    // input's type as it was.
    if (description.type == 258)
        input.type.setValue(context, 256u);
    else if (description.type == 2049 || description.type == 2304 || description.type == 2307)
        input.type.setValue(context, 2048u);
    // Must follow the type change, since a value that does not match the input's type is refused.
    DataController::setConstantValue(context, input, description.defaultValue);
    // Old options go before the new ones arrive, so none of a former widget linger. The widget
    // name is not reset: without an "editorID" property the former name stays.
    if (!input.defaultWidget.options.empty())
        input.defaultWidget.options.eraseRange(context, 0, input.defaultWidget.options.size());
    applyGuiProperties(context, input, description.properties);
}

boost::any TweakInputController::getDefaultValue() const
{
    // An input that still exists but is detached from the tree gives an empty any, like one that
    // is gone.
    ParamInput* data = getInput().get();
    if (!data || !data->isAttachedToRoot())
        return {};
    return DataController::getValueAsAny(*data);
}

void TweakInputController::onFieldMessage(Field field)
{
    // The value is read afresh, so receivers get the current one. This field is handled here
    // alone; the others go to the base class.
    if (field == Field::DefaultValue)
        defaultValueChanged(getDefaultValue());
    else
        InputController::onFieldMessage(field);
}

std::vector<TweakInputController::DropDownItem> TweakInputController::parseDropDownItems(const QString& text)
{
    // "2;0;Off;1;On" splits into five fields: i = 1 gives {0, "Off"} and i = 3 gives {1, "On"}. In
    // "2;0;Off;1" the loop ends at i = 3, as 4 < 4 fails, and the lone "1" is dropped. An empty
    // text gives no items.
    std::vector<DropDownItem> items;
    const QStringList fields = text.split(QLatin1Char(';'));
    // The first field (the item count as written) is skipped; items are
    // read as value;label pairs up to the last complete pair.
    for (qsizetype i = 1; i + 1 < fields.size(); i += 2) {
        bool isNumber = false;
        const int value = fields[i].toInt(&isNumber, 10);
        // A pair whose value is not a decimal int is left out alone; the index still moves by two,
        // so later pairs stay aligned.
        if (isNumber)
            items.push_back({value, fields[i + 1].toStdString()});
    }
    return items;
}

std::vector<TweakInputController::DropDownItem> TweakInputController::getDropDownItems() const
{
    ParamInput* data = getInput().get();
    // Any other widget gives no items, even when it has a "parameters" option.
    if (!data || data->defaultWidget.name.value() != "dropdownlist")
        return {};
    for (Ptv::Data::BaseObject* child : data->defaultWidget.options) {
        // The cast is unchecked and relies on the options list holding nothing but `Option`
        // objects.
        auto* option = static_cast<Ptv::MVXData::Content::Option*>(child);
        if (option->name.value() == "parameters")
            return parseDropDownItems(QString::fromStdString(option->value.value()));
    }
    return {};
}

unsigned int TweakInputController::getDropDownItemCount() const
{
    // Counts the pairs that parsed, not the number written in the first field, and parses the text
    // anew on each call.
    return unsigned(getDropDownItems().size());
}

ParamInputStruct TweakInputController::getParamInputStruct() const
{
    return ParamInputStruct(getInput());
}

} // namespace Ptv::MVXDataControl
