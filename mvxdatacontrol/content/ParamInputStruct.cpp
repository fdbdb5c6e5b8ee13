#include "mvxdatacontrol/content/ParamInputStruct.h"

#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/TypedValues.h"
#include "mvxdata/desc/Type.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/params/ParameterController.h"

#include <utility>

#include <QCoreApplication>

#include "data/Color.h"
#include "data/ModificationContext.h"
#include "data/Vec.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParameterEditorId.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/params/ParameterValueDefaults.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::Vec;
using Ptv::MVXData::Content::Option;
using Ptv::MVXData::Content::ParamInput;

namespace {

const std::string kEditorId = "editorID";
constexpr unsigned int kValueTypeMask = 0x1cff4;
constexpr int kEnumerationFlag = 0x400000;
constexpr int kHiddenItemFlag = 0x80000;
constexpr int kDefaultItemFlags = 0xc00;
constexpr unsigned int kInputTypeInteger1 = 16;

QString stdText(const std::string& value)
{
    return QString::fromStdString(value);
}

/// Whether both values hold a T and compare equal (false when either holds
/// another type).
template <typename T>
bool sameValue(const boost::any& a, const boost::any& b)
{
    const T* left = boost::any_cast<T>(&a);
    const T* right = boost::any_cast<T>(&b);
    return left && right && *left == *right;
}

/// Equality of two float vectors or of two colours of them.
template <typename V>
bool sameFloatValue(const boost::any& a, const boost::any& b)
{
    if (a.type() == typeid(Ptv::Data::Color<V>))
        return sameValue<Ptv::Data::Color<V>>(a, b);
    return sameValue<V>(a, b);
}

bool sameValueUnderType(unsigned int type, const boost::any& a, const boost::any& b)
{
    if (a.empty() && b.empty())
        return true;
    switch (type) {
    case 4:
        return sameValue<bool>(a, b);
    case 16: // node parameters may hold INTEGER1 as an unsigned number
        return sameValue<Vec<int, 1>>(a, b) || sameValue<unsigned int>(a, b);
    case 32:
        return sameValue<Vec<int, 2>>(a, b);
    case 64:
        return sameValue<Vec<int, 3>>(a, b);
    case 128:
        return sameValue<Vec<int, 4>>(a, b);
    case 256:
        return sameValue<Vec<float, 1>>(a, b);
    case 512:
        return sameValue<Vec<float, 2>>(a, b);
    case 1024:
        return sameFloatValue<Vec<float, 3>>(a, b);
    case 2048:
        return sameFloatValue<Vec<float, 4>>(a, b);
    case 0x4000:
    case 0x8000:
        return sameValue<std::string>(a, b);
    default:
        return true;
    }
}

/// The "parameters" property of a drop-down integer description: the
/// default index, then ";value;label" per visible item.
QString enumerationProperty(const Ptv::MVXData::Desc::Parameter& description)
{
    QString items;
    int count = 0;
    int defaultIndex = 0;
    for (const auto& item : description.enumItems) {
        if (item.flags & kHiddenItemFlag)
            continue;
        if (item.flags & kDefaultItemFlags)
            defaultIndex = count;
        items += QLatin1Char(';') + QString::number(item.value) + QLatin1Char(';')
            + QCoreApplication::translate("Ptv::MVXData::Desc::Filters", item.label.c_str());
        ++count;
    }
    return QString::number(defaultIndex) + items;
}

} // namespace

ParamInputStruct::ParamInputStruct(ParamInputStruct&& other) noexcept
{
    *this = std::move(other);
}

ParamInputStruct& ParamInputStruct::operator=(ParamInputStruct&& other) noexcept
{
    if (this == &other)
        return *this;
    m_identifier = std::move(other.m_identifier);
    m_description = std::move(other.m_description);
    m_uid = other.m_uid;
    m_type = other.m_type;
    m_defaultValue = std::move(other.m_defaultValue);
    other.m_defaultValue = boost::any();
    m_usertags = std::move(other.m_usertags);
    m_visibleIf = std::move(other.m_visibleIf);
    m_label = std::move(other.m_label);
    m_group = std::move(other.m_group);
    m_guiProperties = std::move(other.m_guiProperties);
    other.m_guiProperties.clear();
    m_isConnectable = other.m_isConnectable;
    return *this;
}

ParamInputStruct::ParamInputStruct(const Ptv::Data::DataPointerBox<ParamInput>& box)
{
    const ParamInput* input = box.get();
    if (!input)
        return;
    m_identifier = stdText(input->identifier.value());
    m_description = stdText(input->attributes.description.value());
    m_uid = input->uid.value();
    m_type = input->type.value();
    m_defaultValue = getParameterValueOrDefault(*input);
    m_usertags = stdText(input->attributes.usertags.value());
    m_visibleIf = stdText(input->visibleIf.value());
    m_label = stdText(input->attributes.label.value());
    m_group = stdText(input->group.value());
    const std::string& widget = input->defaultWidget.name.value();
    if (!widget.empty())
        m_guiProperties[kEditorId] = stdText(widget);
    for (const Option* option : input->defaultWidget.options.items())
        m_guiProperties[option->name.value()] = stdText(option->value.value());
    m_isConnectable = input->isConnectable.value();
}

ParamInputStruct::ParamInputStruct(const Ptv::MVXData::Desc::Parameter& description)
    : m_identifier(stdText(description.identifier))
    , m_description(stdText(description.description))
    , m_type(static_cast<unsigned int>(description.type) & kValueTypeMask)
    , m_defaultValue(description.defaultValue)
    , m_label(stdText(description.label))
    , m_guiProperties(description.properties)
    , m_isConnectable(description.isConnectable)
{
    const QString editor = Ptv::MVXData::Desc::getEditorId(description);
    if (!editor.isNull())
        m_guiProperties[kEditorId] = editor;
    if (static_cast<unsigned int>(description.type) == kInputTypeInteger1 && (description.flags & kEnumerationFlag))
        m_guiProperties["parameters"] = enumerationProperty(description);
}

void ParamInputStruct::setDefaultValue(boost::any value)
{
    m_defaultValue.swap(value);
}

bool ParamInputStruct::operator==(const ParamInputStruct& other) const
{
    return m_identifier == other.m_identifier && m_description == other.m_description && m_type == other.m_type
        && m_usertags == other.m_usertags && m_visibleIf == other.m_visibleIf && m_label == other.m_label
        && m_group == other.m_group && m_isConnectable == other.m_isConnectable
        && m_defaultValue.type() == other.m_defaultValue.type()
        && sameValueUnderType(m_type, m_defaultValue, other.m_defaultValue)
        && m_guiProperties == other.m_guiProperties;
}

QString unstorablePropertyOf(const ParamInputStruct::GuiProperties& properties)
{
    for (const auto& [key, value] : properties) {
        const QString name = QString::fromStdString(key);
        if (!isStorableText(key))
            return QStringLiteral("the name of widget option \"%1\"").arg(name);
        if (!isStorableText(value))
            return key == kEditorId ? QStringLiteral("the widget name") : QStringLiteral("widget option \"%1\"").arg(name);
    }
    return {};
}

QString unstorableFieldOf(const ParamInputStruct& record)
{
    const std::pair<const char*, const QString*> texts[] = {
        {"the identifier", &record.identifier()}, {"the description", &record.description()},
        {"the user tags", &record.usertags()},    {"the visibility condition", &record.visibleIf()},
        {"the label", &record.label()},           {"the group", &record.group()},
    };
    for (const auto& [name, text] : texts) {
        if (!isStorableText(*text))
            return QString::fromLatin1(name);
    }
    if (!isStorableValue(record.defaultValue()))
        return QStringLiteral("the default value");
    return unstorablePropertyOf(record.guiProperties());
}

ParamInput* paramInputFromStruct(const ParamInputStruct& record)
{
    auto* input = new ParamInput();
    fillParamInputFromStruct(*input, record);
    return input;
}

void fillParamInputFromStruct(ParamInput& input, const ParamInputStruct& record)
{
    input.uid.setValueNoHistory(record.uid());
    input.identifier.setValueNoHistory(record.identifier().toStdString());
    input.type.setValueNoHistory(record.type());
    DataController::setConstantValueNoHistory(input, record.defaultValue());
    input.attributes.usertags.setValueNoHistory(record.usertags().toStdString());
    input.attributes.description.setValueNoHistory(record.description().toStdString());
    input.attributes.label.setValueNoHistory(record.label().toStdString());
    input.group.setValueNoHistory(record.group().toStdString());
    input.visibleIf.setValueNoHistory(record.visibleIf().toStdString());
    input.isConnectable.setValueNoHistory(record.isConnectable());
    input.defaultWidget.options.reset();
    for (const auto& [key, value] : record.guiProperties()) {
        if (key == kEditorId) {
            input.defaultWidget.name.setValueNoHistory(value.toStdString());
            continue;
        }
        auto* option = new Option();
        option->name.setValueNoHistory(key);
        option->value.setValueNoHistory(value.toStdString());
        input.defaultWidget.options.pushBackNoHistory(option);
    }
}

void updateParamInputFromStruct(const ParamInputStruct& record, ParamInput& input,
                                Ptv::Data::ModificationContext& context)
{
    input.uid.setValue(context, record.uid());
    input.identifier.setValue(context, record.identifier().toStdString());
    input.type.setValue(context, record.type());
    DataController::setConstantValue(context, input, record.defaultValue());
    input.attributes.usertags.setValue(context, record.usertags().toStdString());
    input.attributes.description.setValue(context, record.description().toStdString());
    input.attributes.label.setValue(context, record.label().toStdString());
    input.group.setValue(context, record.group().toStdString());
    input.visibleIf.setValue(context, record.visibleIf().toStdString());
    input.isConnectable.setValue(context, record.isConnectable());
    input.defaultWidget.options.clear(context);
    for (const auto& [key, value] : record.guiProperties()) {
        if (key == kEditorId) {
            input.defaultWidget.name.setValue(context, value.toStdString());
            continue;
        }
        auto* option = new Option();
        option->name.setValueNoHistory(key);
        option->value.setValueNoHistory(value.toStdString());
        input.defaultWidget.options.pushBack(context, option);
    }
}

ParamInputStruct paramInputStructOfNodeParameter(const std::string& identifier,
                                                 const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>& node)
{
    Ptv::MVXData::Content::CompNode* data = node.get();
    if (!data || !data->isAttachedToRoot())
        return {};
    auto* controller = dynamic_cast<CompNodeController*>(CompNodeController::findController(node));
    ParameterController* parameter = controller ? controller->getParameterController(identifier) : nullptr;
    const Ptv::MVXData::Desc::Parameter* description = parameter ? parameter->getParameterDesc() : nullptr;
    if (!description)
        return {};
    boost::any value = parameter->getValue();
    // A parameter the node does not store has its description's default.
    if (value.empty())
        value = controller->getParameterValue(identifier);
    if (description->type == Ptv::MVXData::Desc::Type::INTEGER1) {
        if (const auto* wide = boost::any_cast<unsigned int>(&value))
            value = Ptv::Data::Vec<int, 1>(int(*wide));
    }
    ParamInputStruct record;
    bool fromGraph = false;
    if (auto* instance = dynamic_cast<CompInstanceNodeController*>(controller)) {
        if (Ptv::MVXData::Content::Graph* graph = instance->getInstancedGraph()) {
            for (Ptv::Data::BaseObject* child : graph->paramInputs) {
                auto* input = static_cast<ParamInput*>(child);
                if (input->identifier.value() == identifier) {
                    record = ParamInputStruct(Ptv::Data::DataPointerBox<ParamInput>(input));
                    fromGraph = true;
                    break;
                }
            }
        }
    }
    if (!fromGraph)
        record = ParamInputStruct(*description);
    // One value type: a single one is kept; a choice takes the type the
    // node's output selects (colour: FLOAT4, greyscale: FLOAT1, a value
    // output its own type); nothing gives FLOAT1.
    namespace Type = Ptv::MVXData::Desc::Type;
    int type = int(resolveValueType(record.type(), data));
    if (type == 0)
        type = Type::FLOAT1;
    record.setType(unsigned(type));
    boost::any converted;
    if (Type::convertValue(converted, type, value, 0))
        record.setDefaultValue(std::move(converted));
    else
        record.setDefaultValue(boost::any());
    return record;
}

} // namespace Ptv::MVXDataControl
