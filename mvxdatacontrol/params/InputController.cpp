/*
 * Reads the fields of one graph input, edits its texts and turns changes of its data into signals.
 * The first connect on a signal makes the Watch, which holds the signals and one listener per
 * Field, and registers that field's listener on the input. From then on a data message goes from
 * FieldListener::notify to onFieldMessage, which emits the matching signal. The text setters go
 * through setInputText into GraphEdits::run and emit nothing themselves.
 */
#include "mvxdatacontrol/params/InputController.h"

#include "data/ModificationContext.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::ParamInput;

namespace {

using InputTextMember = Ptv::Data::Attribute<std::string>& (*)(ParamInput&);

// The member is passed as a function, not as a reference to the attribute, so the attribute is
// looked up on the live input when the edit runs. The lambda holds copies of the box and the text
// and borrows nothing from the caller.
void setInputText(const InputController::InputBox& box, InputTextMember member, const QString& given,
                  const QString& undoText)
{
    // A text the package cannot store is refused before any step is made.
    if (!isStorableText(given))
        return;
    const std::string text = given.toStdString();
    GraphEdits::run(
        [box, member, text](Ptv::Data::ModificationContext& context) {
            ParamInput* input = box.get();
            if (!input)
                return false;
            member(*input).setValue(context, text);
            return true;
        },
        undoText);
}

const std::string& emptyInputText()
{
    // Static because getIdentifierStdString returns a reference, which a local string would leave
    // dangling.
    static const std::string empty;
    return empty;
}

} // namespace

// The signals are declared before m_input and m_watch and so are built first: each may store the
// owner here but must not use it yet.
InputController::InputController(const InputBox& input)
    : identifierChanged(*this)
    , labelChanged(*this)
    , descriptionChanged(*this)
    , visibleIfConditionChanged(*this)
    , typeChanged(*this)
    , defaultChanged(*this)
    , dataChanged(*this)
    , m_input(input)
{
}

InputController::~InputController() = default;

// The order must follow the enumerators of Field, since listeners are picked by int(field): Label
// is 1 and finds listeners[1]. A new field needs its entry at the matching place and a larger
// array.
InputController::Watch::Watch(InputController& owner)
    : listeners{{owner, Field::Identifier}, {owner, Field::Label},   {owner, Field::Description},
                {owner, Field::VisibleIf},  {owner, Field::Type},    {owner, Field::Default},
                {owner, Field::Data},       {owner, Field::DefaultValue}}
{
}

InputController::Watch& InputController::watch()
{
    if (!m_watch)
        m_watch = std::make_unique<Watch>(*this);
    return *m_watch;
}

Ptv::Data::ListenerPriority InputController::FieldListener::priority() const
{
    // The identifier is heard before the other fields.
    return m_field == Field::Identifier ? 2 : 7;
}

std::int32_t InputController::FieldListener::interest() const
{
    switch (m_field) {
    case Field::Default:
        return 25;
    case Field::Data:
        return 1;
    // InputsController::DefaultValueListener hears this field for tweaks whose controller is not
    // made yet; its interest and its priority of 7 must stay matched to this listener's.
    case Field::DefaultValue:
        return 9;
    default:
        return 2;
    }
}

void InputController::FieldListener::notify(const Ptv::Data::DataMessage&)
{
    m_owner.onFieldMessage(m_field);
}

void InputController::FieldListener::listen()
{
    if (m_listening)
        return;
    // Marked even when the input turns out to be gone, so a later connect does not try to register
    // again.
    m_listening = true;
    m_owner.listenToField(*this);
}

void InputController::listenToField(FieldListener& listener)
{
    ParamInput* data = m_input.get();
    if (!data)
        return;
    switch (listener.m_field) {
    case Field::Identifier:
        data->identifier.addListener(listener);
        break;
    case Field::Label:
        data->attributes.label.addListener(listener);
        break;
    case Field::Description:
        data->attributes.description.addListener(listener);
        break;
    case Field::VisibleIf:
        data->visibleIf.addListener(listener);
        break;
    case Field::Type:
        data->type.addListener(listener);
        break;
    case Field::Default:
        data->defaultValue.addListener(listener);
        break;
    case Field::Data:
        data->addListener(listener);
        break;
    case Field::DefaultValue:
        // Both listeners of the default value hear a change in the same
        // order whichever signal was connected first: this one second.
        m_watch->listeners[int(Field::Default)].listen();
        // Connecting to this signal alone therefore registers two listeners, and defaultChanged
        // then answers true to isListening() without a slot of its own.
        data->defaultValue.addListener(listener);
        break;
    }
}

void InputController::onFieldMessage(Field field)
{
    // Messages come from listeners that live inside the Watch, so m_watch is set here; an override
    // that calls this must keep to that.
    Watch& watch = *m_watch;
    switch (field) {
    case Field::Identifier:
        watch.identifier(getIdentifier());
        break;
    case Field::Label:
        watch.label(getLabel());
        break;
    case Field::Description:
        watch.description(getDescription());
        break;
    case Field::VisibleIf:
        watch.visibleIf(getVisibleIfCondition());
        break;
    case Field::Type:
        watch.type();
        break;
    case Field::Default:
        watch.defaultChanged();
        break;
    case Field::Data:
        watch.data();
        break;
    // Left to a derived controller that overrides this method: the signal carries a boost::any
    // value, which the base does not read.
    case Field::DefaultValue:
        break;
    }
}

std::uint32_t InputController::getUid() const
{
    ParamInput* data = m_input.get();
    return data ? data->uid.value() : 0;
}

QString InputController::getIdentifier() const
{
    return QString::fromStdString(getIdentifierStdString());
}

// The reference points into the input's data while the input lives: copy the text before an edit
// or anything else that may remove the input.
const std::string& InputController::getIdentifierStdString() const
{
    ParamInput* data = m_input.get();
    return data ? data->identifier.value() : emptyInputText();
}

QString InputController::getLabel() const
{
    ParamInput* data = m_input.get();
    return data ? QString::fromStdString(data->attributes.label.value()) : QString();
}

QString InputController::getDescription() const
{
    ParamInput* data = m_input.get();
    return data ? QString::fromStdString(data->attributes.description.value()) : QString();
}

QString InputController::getUserTags() const
{
    ParamInput* data = m_input.get();
    return data ? QString::fromStdString(data->attributes.usertags.value()) : QString();
}

QString InputController::getGroup() const
{
    ParamInput* data = m_input.get();
    return data ? QString::fromStdString(data->group.value()) : QString();
}

QString InputController::getVisibleIfCondition() const
{
    ParamInput* data = m_input.get();
    return data ? QString::fromStdString(data->visibleIf.value()) : QString();
}

unsigned int InputController::getType() const
{
    ParamInput* data = m_input.get();
    return data ? data->type.value() : 0u;
}

void InputController::setIdentifier(const QString& identifier)
{
    // Worked out before the edit starts, from the identifiers as they stand now. With the input
    // gone the cast gives null, and setInputText then changes nothing.
    const QString valid =
        DataTools::getValidIdentifier(DataTools::ObjectBox(static_cast<Ptv::Data::BaseObject*>(m_input.get())), identifier);
    // Made valid, an identifier keeps what is not ASCII: one that a package
    // cannot store (U+FFFF, say) is refused as any such text is.
    setInputText(
        m_input, [](ParamInput& input) -> Ptv::Data::Attribute<std::string>& { return input.identifier; },
        valid, QStringLiteral("Debug: set identifier of entry"));
}

void InputController::setLabel(const QString& label)
{
    setInputText(
        m_input, [](ParamInput& input) -> Ptv::Data::Attribute<std::string>& { return input.attributes.label; },
        label, QStringLiteral("Debug: set label of input"));
}

void InputController::setDescription(const QString& description)
{
    setInputText(
        m_input, [](ParamInput& input) -> Ptv::Data::Attribute<std::string>& { return input.attributes.description; },
        description, QStringLiteral("Debug: set description of input"));
}

void InputController::setUserTags(const QString& tags)
{
    setInputText(
        m_input, [](ParamInput& input) -> Ptv::Data::Attribute<std::string>& { return input.attributes.usertags; },
        tags, QStringLiteral("Debug: set user tags of input"));
}

// The group has no signal of its own, nor have the user tags; dataChanged, which listens to the
// whole input, is the one to connect.
void InputController::setGroup(const QString& group)
{
    setInputText(
        m_input, [](ParamInput& input) -> Ptv::Data::Attribute<std::string>& { return input.group; },
        group, QStringLiteral("Debug: set group of param Input"));
}

void InputController::setVisibleIfCondition(const QString& condition)
{
    setInputText(
        m_input, [](ParamInput& input) -> Ptv::Data::Attribute<std::string>& { return input.visibleIf; },
        condition, QString());
}

} // namespace Ptv::MVXDataControl
