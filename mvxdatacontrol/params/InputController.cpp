#include "mvxdatacontrol/params/InputController.h"

#include "data/ModificationContext.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::ParamInput;

namespace {

using InputTextMember = Ptv::Data::Attribute<std::string>& (*)(ParamInput&);

void setInputText(const InputController::InputBox& box, InputTextMember member, const std::string& text,
                  const QString& undoText)
{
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
    static const std::string empty;
    return empty;
}

} // namespace

InputController::InputController(const InputBox& input)
    : m_input(input)
    , m_identifierListener(*this, 2, 2,
                           [](InputController& self, const Ptv::Data::DataMessage&) {
                               self.identifierChanged(self.getIdentifier());
                           })
    , m_labelListener(*this, 7, 2,
                      [](InputController& self, const Ptv::Data::DataMessage&) { self.labelChanged(self.getLabel()); })
    , m_descriptionListener(*this, 7, 2,
                            [](InputController& self, const Ptv::Data::DataMessage&) {
                                self.descriptionChanged(self.getDescription());
                            })
    , m_visibleIfListener(*this, 7, 2,
                          [](InputController& self, const Ptv::Data::DataMessage&) {
                              self.visibleIfConditionChanged(self.getVisibleIfCondition());
                          })
    , m_typeListener(*this, 7, 2, [](InputController& self, const Ptv::Data::DataMessage&) { self.typeChanged(); })
    , m_defaultValueListener(*this, 7, 25,
                             [](InputController& self, const Ptv::Data::DataMessage&) { self.defaultChanged(); })
    , m_dataListener(*this, 7, 1, [](InputController& self, const Ptv::Data::DataMessage&) { self.dataChanged(); })
{
    if (ParamInput* data = m_input.get()) {
        data->identifier.addListener(m_identifierListener);
        data->attributes.label.addListener(m_labelListener);
        data->attributes.description.addListener(m_descriptionListener);
        data->visibleIf.addListener(m_visibleIfListener);
        data->type.addListener(m_typeListener);
        data->defaultValue.addListener(m_defaultValueListener);
        data->addListener(m_dataListener);
    }
}

InputController::~InputController() = default;

std::uint32_t InputController::getUid() const
{
    ParamInput* data = m_input.get();
    return data ? data->uid.value() : 0;
}

QString InputController::getIdentifier() const
{
    return QString::fromStdString(getIdentifierStdString());
}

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
    const QString valid =
        DataTools::getValidIdentifier(DataTools::ObjectBox(static_cast<Ptv::Data::BaseObject*>(m_input.get())), identifier);
    setInputText(
        m_input, [](ParamInput& input) -> Ptv::Data::Attribute<std::string>& { return input.identifier; },
        valid.toStdString(), QStringLiteral("Debug: set identifier of entry"));
}

void InputController::setLabel(const QString& label)
{
    setInputText(
        m_input, [](ParamInput& input) -> Ptv::Data::Attribute<std::string>& { return input.attributes.label; },
        label.toStdString(), QStringLiteral("Debug: set label of input"));
}

void InputController::setDescription(const QString& description)
{
    setInputText(
        m_input, [](ParamInput& input) -> Ptv::Data::Attribute<std::string>& { return input.attributes.description; },
        description.toStdString(), QStringLiteral("Debug: set description of input"));
}

void InputController::setUserTags(const QString& tags)
{
    setInputText(
        m_input, [](ParamInput& input) -> Ptv::Data::Attribute<std::string>& { return input.attributes.usertags; },
        tags.toStdString(), QStringLiteral("Debug: set user tags of input"));
}

void InputController::setGroup(const QString& group)
{
    setInputText(
        m_input, [](ParamInput& input) -> Ptv::Data::Attribute<std::string>& { return input.group; },
        group.toStdString(), QStringLiteral("Debug: set group of param Input"));
}

void InputController::setVisibleIfCondition(const QString& condition)
{
    setInputText(
        m_input, [](ParamInput& input) -> Ptv::Data::Attribute<std::string>& { return input.visibleIf; },
        condition.toStdString(), QString());
}

} // namespace Ptv::MVXDataControl
