// Inputs of compiled graphs: types, defaults, default widgets and usages.
#include "archive/MVXASMDocumentReader.h"

#include <boost/any.hpp>

#include <QDomElement>
#include <QStringList>

#include "archive/CompiledContentPlacement.h"
#include "archive/CompiledDescriptionValues.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/TypedValues.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdata/content/Usage.h"
#include "mvxdatacontrol/data/ListInsertionRun.h"
#include "mvxdatacontrol/params/InputIdentifier.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::ParamInput;

namespace {

using InputValues = CompiledDescriptionValues;

// The flags that readGraphInput picks or tests by name. Each is a separate bit, and an input read
// here carries exactly one of them, or one of the other flags that setInputDefaultValue lists as
// plain numbers.
enum : unsigned int {
    InputColor = 1,
    InputGrayscale = 2,
    InputBoolean = 4,
    InputInteger1 = 16,
    InputFloat3 = 1024,
    InputFloat4 = 2048,
};

// Options go in without an undo record, and the list keeps them in the order of the calls, so the
// order in which the widget readers ask for attributes is the order of the stored options.
void appendWidgetOption(MVXASMDocumentReader::OptionList& options, const QString& name, const QString& value)
{
    options.pushBackNoHistory(Ptv::MVXData::Content::createOption(name.toStdString(), value.toStdString()));
}

/// Appends the option when the attribute holds a text that is not empty.
void appendTextOption(MVXASMDocumentReader::OptionList& options, const QDomElement& element, const QString& attribute,
                      const QString& option)
{
    // A missing attribute and an empty one end the same way: no option is written, so an absent
    // "min" is never stored as an empty limit.
    const QString text = InputValues::textOrEmpty(element, attribute);
    if (!text.isEmpty())
        appendWidgetOption(options, option, text);
}

/// Appends "1" or "0" when the attribute holds one of the boolean words.
void appendBooleanOption(MVXASMDocumentReader::OptionList& options, const QDomElement& element,
                         const QString& attribute)
{
    // A word that cannot be read as a boolean adds nothing, which keeps "not given" apart from
    // "false": the latter is stored as "0".
    bool value = false;
    if (InputValues::boolean(element, attribute, value))
        appendWidgetOption(options, attribute, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Empty text leaves the attribute as the new input had it, instead of writing an empty value over
// it.
void setInputText(Ptv::Data::Attribute<std::string>& attribute, const QString& text)
{
    if (!text.isEmpty())
        attribute.setValueNoHistory(text.toStdString());
}

} // namespace

// Works in two stages. The attributes and type flags are settled first, and a failure there adds
// nothing. Then the input is created in the list and filled in: texts, default, widget and usages.
// A failure in that second stage returns false with the half-filled input still in the list. The
// keys must describe the same list as inputs, since uniqueness is judged by them alone.
bool MVXASMDocumentReader::readGraphInput(InputList& inputs, ListInsertionRun& keys, const QDomElement& element)
{
    QString identifier;
    unsigned int uid = 0;
    unsigned int code = 0;
    // All three are required. A uid of 0 passes here and makes createParamInputIn draw a fresh
    // one.
    if (!InputValues::text(element, QStringLiteral("identifier"), identifier)
        || !InputValues::unsignedNumber(element, QStringLiteral("uid"), uid)
        || !InputValues::unsignedNumber(element, QStringLiteral("type"), code))
        return false;
    const QString defaultText = InputValues::textOrEmpty(element, QStringLiteral("default"));
    const QString spotColor = InputValues::textOrEmpty(element, QStringLiteral("spotcolorinfo"));
    const QDomElement gui = InputValues::child(element, QStringLiteral("inputgui"));
    const QDomElement angle = InputValues::child(gui, QStringLiteral("guiangle"));
    const QDomElement slider = InputValues::child(gui, QStringLiteral("guislider"));
    const QDomElement button = InputValues::child(gui, QStringLiteral("guibutton"));
    const QDomElement comboBox = InputValues::child(gui, QStringLiteral("guicombobox"));
    const QDomElement image = InputValues::child(gui, QStringLiteral("guiimage"));
    // Not const, because the button rule below may replace the name before it is stored.
    QString widget = InputValues::textOrEmpty(gui, QStringLiteral("widget"));
    // Without an "inputgui" element the input is not connectable, whatever its type code. With
    // one, code 5 is enough and "showas" no longer matters.
    const bool connectable =
        !gui.isNull() && (InputValues::textOrEmpty(gui, QStringLiteral("showas")) == QLatin1String("pin") || code == 5);

    // Value-type flags, with the button rule for integers shown as buttons.
    unsigned int flags = 0;
    // Code 5 alone does not settle the flag: the "colortype" of the image element does. Only the
    // exact text "grayscale" gives InputGrayscale, and any other text gives InputColor.
    if (code == 5) {
        flags = InputValues::textOrEmpty(image, QStringLiteral("colortype")) == QLatin1String("grayscale")
                    ? InputGrayscale
                    : InputColor;
    } else {
        flags = getTypeFlags(code);
    }
    // Must run before the input is created and the default parsed, as both use the final flags. An
    // integer whose widget is "togglebutton" becomes a boolean with the widget "buttons", so its
    // default is then parsed as a boolean. A slider, angle or combo box element keeps the integer
    // type.
    if (flags == InputInteger1 && angle.isNull() && slider.isNull() && comboBox.isNull()) {
        if (widget == QLatin1String("togglebutton")) {
            widget = QStringLiteral("buttons");
            flags = InputBoolean;
        } else if (widget == QLatin1String("enumbuttons")) {
            flags = InputBoolean;
        }
    }
    if (flags == 0)
        return false;

    // The input keeps a valid identifier unique in the graph; presets and
    // the primary input find it through its description identifier.
    ParamInput* input = createParamInputIn(inputs, keys, flags, identifier, connectable, uid);
    // The first input wins. If two inputs are both described as "a", the second gets another
    // identifier in the graph, but a lookup of "a" still leads to the first.
    if (!m_inputIdentifiers.contains(identifier))
        m_inputIdentifiers.insert(identifier, QString::fromStdString(input->identifier.value()));
    if (!input->isDefined())
        return false;
    setInputText(input->attributes.label, InputValues::textOrEmpty(gui, QStringLiteral("label")));
    setInputText(input->attributes.description, InputValues::textOrEmpty(gui, QStringLiteral("description")));
    setInputText(input->group, InputValues::textOrEmpty(gui, QStringLiteral("group")));
    setInputText(input->attributes.usertags, InputValues::textOrEmpty(element, QStringLiteral("usertag")));
    setInputText(input->visibleIf, InputValues::textOrEmpty(gui, QStringLiteral("visibleif")));
    // Written in every case, unlike the texts above: any state other than exactly "disabled"
    // stores false.
    input->disabled.setValueNoHistory(InputValues::textOrEmpty(gui, QStringLiteral("state"))
                                      == QLatin1String("disabled"));

    // With no default text the input keeps the value it was created with. The spot colour is
    // joined to a copy, so "0.1,0.2,0.3" with the spot colour "Ink" is parsed as
    // "0.1,0.2,0.3|Ink", while the widget readers below still get the plain default. For flags
    // other than the two float ones the spot colour is ignored.
    if (!defaultText.isEmpty()) {
        QString text = defaultText;
        if (!spotColor.isEmpty() && (flags == InputFloat3 || flags == InputFloat4))
            text += QLatin1Char('|') + spotColor;
        boost::any value;
        if (!Ptv::MVXData::Desc::Type::parseValue(text, static_cast<int>(flags), ',', value)
            || !setInputDefaultValue(*input, value))
            return false;
    }

    QString widgetName;
    // The element present decides the name, in this order, and comes before the "widget"
    // attribute. A button element has no say here: its name comes from that attribute, with
    // "slider" when it is empty.
    if (!slider.isNull())
        widgetName = QStringLiteral("slider");
    else if (!angle.isNull())
        widgetName = QStringLiteral("angle");
    else if (!comboBox.isNull())
        widgetName = QStringLiteral("dropdownlist");
    else
        widgetName = widget.isEmpty() ? QStringLiteral("slider") : widget;
    input->defaultWidget.name.setValueNoHistory(widgetName.toStdString());
    OptionList& options = input->defaultWidget.options;
    // The name is stored twice, as the widget's name and as its first option, so both must change
    // together.
    appendWidgetOption(options, QStringLiteral("editorID"), widgetName);

    // These tests are independent of the name chosen above: if a slider and an angle element are
    // both present, the options of both are appended. The chain stops at the first reader that
    // fails.
    if ((!slider.isNull() && !readSliderWidget(options, slider, defaultText))
        || (!angle.isNull() && !readAngleWidget(options, angle, defaultText))
        || (!button.isNull() && !readButtonWidget(options, button, defaultText))
        || (!comboBox.isNull() && !readComboBoxWidget(options, comboBox, defaultText)))
        return false;

    if (!gui.isNull()) {
        const QList<QDomElement> channels =
            InputValues::children(InputValues::child(gui, QStringLiteral("channels")), QStringLiteral("channel"));
        for (Ptv::MVXData::Content::Usage* usage : readUsages(channels))
            input->usages.pushBackNoHistory(usage);
    }
    return true;
}

// Each attribute is optional, so an empty slider element still succeeds and adds no options. The
// default text plays no part.
bool MVXASMDocumentReader::readSliderWidget(OptionList& options, const QDomElement& slider, const QString&)
{
    appendTextOption(options, slider, QStringLiteral("min"), QStringLiteral("min"));
    appendTextOption(options, slider, QStringLiteral("max"), QStringLiteral("max"));
    appendBooleanOption(options, slider, QStringLiteral("clamp"));
    appendBooleanOption(options, slider, QStringLiteral("isRandomizable"));
    appendTextOption(options, slider, QStringLiteral("step"), QStringLiteral("step"));
    appendTextOption(options, slider, QStringLiteral("suffix"), QStringLiteral("suffix"));
    // The attribute is all lower case but the option is not, which is why the two names are passed
    // separately.
    appendTextOption(options, slider, QStringLiteral("valuescale"), QStringLiteral("valueScale"));
    // Covers label0 to label3; those without text are left out and the others keep their number.
    for (int i = 0; i < 4; ++i) {
        const QString label = QStringLiteral("label%1").arg(i);
        appendTextOption(options, slider, label, label);
    }
    return true;
}

bool MVXASMDocumentReader::readAngleWidget(OptionList& options, const QDomElement& angle, const QString&)
{
    appendTextOption(options, angle, QStringLiteral("min"), QStringLiteral("min"));
    appendTextOption(options, angle, QStringLiteral("max"), QStringLiteral("max"));
    appendBooleanOption(options, angle, QStringLiteral("clamp"));
    appendTextOption(options, angle, QStringLiteral("step"), QStringLiteral("step"));
    const QString unit = InputValues::textOrEmpty(angle, QStringLiteral("unit"));
    // Only these three words are stored. Another unit is dropped without failing the input.
    if (unit == QLatin1String("degrees") || unit == QLatin1String("radians") || unit == QLatin1String("turns"))
        appendWidgetOption(options, QStringLiteral("unit"), unit);
    return true;
}

bool MVXASMDocumentReader::readButtonWidget(OptionList& options, const QDomElement& button, const QString&)
{
    appendTextOption(options, button, QStringLiteral("label1"), QStringLiteral("label1"));
    appendTextOption(options, button, QStringLiteral("label0"), QStringLiteral("label0"));
    return true;
}

// Builds one "parameters" option: the index of the selected item, then a value and a text for each
// item. With the items 0 Low, 5 Mid, 9 High and the default "5", it is "1;0;Low;5;Mid;9;High". The
// option is added last, so a bad item fails the read without leaving a partial one.
bool MVXASMDocumentReader::readComboBoxWidget(OptionList& options, const QDomElement& comboBox,
                                              const QString& defaultText)
{
    const QList<QDomElement> items = InputValues::children(comboBox, QStringLiteral("guicomboboxitem"));
    unsigned int selected = 0;
    // An empty default selects the value 0. Text that is no unsigned number, such as "-1", fails
    // even when there are no items.
    if (!defaultText.isEmpty()) {
        bool ok = false;
        selected = defaultText.toUInt(&ok, 10);
        if (!ok)
            return false;
    }
    if (items.isEmpty())
        return true;
    QStringList parameters;
    bool matched = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        unsigned int value = 0;
        QString text;
        if (!InputValues::unsignedNumber(items[i], QStringLiteral("value"), value)
            || !InputValues::text(items[i], QStringLiteral("text"), text))
            return false;
        // The index goes in front, not the value, as soon as the item is found. With repeated
        // values the first item is taken, and the flag stops a second index from being added.
        if (!matched && value == selected) {
            parameters.prepend(QString::number(i));
            matched = true;
        }
        parameters.append(QString::number(value));
        parameters.append(text);
    }
    // No item has the default value, so the first one is selected and the string still starts with
    // an index.
    if (!matched)
        parameters.prepend(QStringLiteral("0"));
    appendWidgetOption(options, QStringLiteral("parameters"), parameters.join(QLatin1Char(';')));
    return true;
}

ParamInput* createParamInputIn(MVXASMDocumentReader::InputList& inputs, ListInsertionRun& keys, unsigned int flags,
                               const QString& identifier, bool connectable, unsigned int uid)
{
    // The draw turns down numbers the keys already hold. A uid other than 0 is used as given,
    // without asking the keys.
    if (uid == 0)
        uid = Ptv::MVXData::UidGenerator::draw(
            [&keys](std::uint32_t candidate) { return keys.isNumberTaken(candidate); });
    const QString unique = getUniqueInputIdentifier(identifier, QStringLiteral("input"), keys.identifiers());
    ParamInput* input = Ptv::MVXData::Content::createParamInput(unique, flags, connectable, uid);
    inputs.pushBackNoHistory(input);
    // Must follow each insertion: the next call sees this uid and identifier as taken only through
    // the keys.
    keys.add(input);
    return input;
}

// The switch goes by the type stored in the input, so the value must have been parsed for that
// same type. Different flags can share a class: InputGrayscale and 256 both use
// ConstantValueFloat1, InputColor and 2048 both use ConstantValueFloat4.
bool setInputDefaultValue(ParamInput& input, const boost::any& value)
{
    using namespace Ptv::MVXData::Content;
    try {
        switch (input.type.value()) {
        case InputColor:
            return setTypedDefaultValue<ConstantValueFloat4>(input, value);
        case InputGrayscale:
            return setTypedDefaultValue<ConstantValueFloat1>(input, value);
        case InputBoolean:
            return setTypedDefaultValue<ConstantValueBool>(input, value);
        case 16:
            return setTypedDefaultValue<ConstantValueInt1>(input, value);
        case 32:
            return setTypedDefaultValue<ConstantValueInt2>(input, value);
        case 64:
            return setTypedDefaultValue<ConstantValueInt3>(input, value);
        case 128:
            return setTypedDefaultValue<ConstantValueInt4>(input, value);
        case 256:
            return setTypedDefaultValue<ConstantValueFloat1>(input, value);
        case 512:
            return setTypedDefaultValue<ConstantValueFloat2>(input, value);
        case 1024:
            return setTypedDefaultValue<ConstantValueFloat3>(input, value);
        case 2048:
            return setTypedDefaultValue<ConstantValueFloat4>(input, value);
        case 0x4000:
            return setTypedDefaultValue<ConstantValueString>(input, value);
        // Reached by combined flags too, since each case matches one exact number.
        default:
            return false;
        }
    } catch (const boost::bad_any_cast&) {
        return false; // a value of another type: the input keeps its default
    }
}

} // namespace Ptv::MVXDataControl
