/*
 * Gives access to one described parameter of a parameter list, whether or not the list holds an
 * object for it yet. Reads start from currentParameter() and fall back to the description's
 * default for the inheritance method in force, so an absent object stands for the default value.
 * Edits go through runEdit(), whose lambda looks the parameter up again and writes a constant,
 * builds a function graph or erases the object. The C++ value type is chosen at run time by
 * ParameterValueTypes::with, which hands a type tag to a generic lambda. Changes come back through
 * three bridges on the parameter object and a connection to the watched graph's controller, and
 * end in changed().
 */
#include "mvxdatacontrol/params/ParameterModifier.h"

#include <type_traits>

#include <QCoreApplication>

#include "core/Log.h"
#include "data/Attribute.h"
#include "data/Color.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "data/Vec.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FuncData.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Function.h"
#include "mvxdata/desc/Functions.h"
#include "mvxdata/desc/FunctionsEnum.h"
#include "mvxdata/desc/InputInfo.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/params/ParameterValueTypes.h"
#include "mvxdatacontrol/params/PresetValue.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::Color;
using Ptv::Data::ModificationContext;
using Ptv::Data::Vec;
using Ptv::MVXData::Content::FuncData;
using Ptv::MVXData::Content::FuncGraph;
using Ptv::MVXData::Content::FuncNode;
using Ptv::MVXData::Content::Parameter;
namespace Desc = Ptv::MVXData::Desc;

namespace {

const QString kModifierLogCategory = QStringLiteral("ParameterModifier");

// Null when the accessor or its function table is not there, as well as when the table answers
// null for the name, so callers test the result before using it.
std::shared_ptr<Desc::Function> functionDescriptionNamed(const std::string& identifier)
{
    DataDescAccessor* accessor = DataDescAccessor::instance();
    if (!accessor || !accessor->getFunctions())
        return {};
    return accessor->getFunctions()->getFunction(identifier);
}

/// The output node of a function graph: the first node whose uid is the
/// graph's root node; null when none is.
FuncNode* outputNodeOf(const FuncGraph& graph)
{
    // An emptied graph has 0 here and no nodes (see resetFunctionGraph()), so the loop finds
    // nothing and the answer is null.
    const unsigned int root = graph.rootNode.value();
    for (Ptv::Data::BaseObject* child : graph.paramNodes) {
        // The cast is unchecked: paramNodes must hold nothing but FuncNode objects.
        auto* node = static_cast<FuncNode*>(child);
        if (node->uid.value() == root)
            return node;
    }
    return nullptr;
}

// Text of a default value for getValueAsString(), with the branch picked at compile time: true
// gives "1" and 7u gives "7". A type without a branch of its own must be one that vecToText()
// accepts.
template <typename T>
QString modifierValueText(const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("1") : QStringLiteral("0");
    else if constexpr (std::is_same_v<T, unsigned int>)
        return QString::number(value);
    else if constexpr (std::is_same_v<T, std::string>)
        return QString::fromStdString(value);
    else
        return QString::fromStdString(Ptv::Data::vecToText(value));
}

/// The forced default of a relative parameter, when its flags ask for one.
bool forcedRelativeUnsigned(InheritanceMethod method, const Desc::Parameter& description, unsigned int& result)
{
    // An absolute value has nothing to be relative to, so the described default applies and result
    // is left untouched.
    if (method == InheritanceAbsolute)
        return false;
    // An offset of 0 and a factor of 1 leave the inherited value as it is. The offset is tested
    // first and wins if both flags are set.
    if (description.flags & Desc::RELATIVE_OFFSET) {
        result = 0;
        return true;
    }
    if (description.flags & Desc::RELATIVE_FACTOR) {
        result = 1;
        return true;
    }
    return false;
}

} // namespace

// ---- Construction -----------------------------------------------------------------------

ParameterModifier::ParameterModifier(const ParameterListBox& parameters, const Desc::Parameter* description,
                                     bool useSecondRelativeMode, const QString& mergeId)
    : m_mergeId(mergeId)
    , m_list(parameters)
    , m_description(description)
    , m_identifier(description ? description->identifier : std::string())
    , m_type(description ? unsigned(description->type) : 0u)
    , m_useSecondRelativeMode(useSecondRelativeMode)
    , m_valueBridge(*this, 7, 25, [](ParameterModifier& self, const Ptv::Data::DataMessage&) { self.onValueChanged(); })
    , m_inheritanceBridge(*this, 7, 2,
                          [](ParameterModifier& self, const Ptv::Data::DataMessage&) { self.onInheritanceChanged(); })
    , m_parameterBridge(*this, 7, 4,
                        [](ParameterModifier& self, const Ptv::Data::DataMessage&) { self.onParameterDeleted(); })
{
    // Made here, the listener registers this modifier.
    ParametersListener* parametersListener = listener();
    // Without a list or a description the modifier stays unbound, and the queries answer with
    // empty or default values.
    if (!parametersListener || !m_description)
        return;
    const ParameterBox found = parametersListener->findParameter(m_identifier);
    // If the list has no such object yet, binding waits until the listener calls
    // onParameterInserted().
    if (found)
        adoptParameter(found);
}

// Reads m_listener directly instead of calling listener(), which could make a listener and
// register a modifier that is being destroyed.
ParameterModifier::~ParameterModifier()
{
    // The slot connected in watchFunctionGraph() captures a bare this, so it has to be cut before
    // the object goes.
    disconnectFunctionGraph();
    // The description may be gone already (the owner's sets were replaced
    // before its controllers): the registration ends under the copy.
    if (ParametersListener* parametersListener = m_listener.get(); parametersListener && m_description)
        parametersListener->removeReceiver(m_identifier, this);
    // The bridges refer to this modifier too, so they must leave the parameter object, which can
    // outlive it.
    unbindBridges();
}

// Gets the listener on first need. Registration happens only on the path that fetches it, so
// repeated calls do not add this modifier again while m_listener is still set.
ParametersListener* ParameterModifier::listener() const
{
    if (ParametersListener* existing = m_listener.get())
        return existing;
    // Const queries such as getParameterBox() can be the first to need the listener, and
    // addReceiver() takes a non-const receiver.
    auto* self = const_cast<ParameterModifier*>(this);
    self->m_listener = ParametersListener::getOrCreate(m_list.get());
    // Registered under the copied identifier, the same key that the destructor uses to end the
    // registration.
    if (ParametersListener* made = m_listener.get(); made && m_description)
        made->addReceiver(m_identifier, self);
    return m_listener.get();
}

// A parameter that is not inheritable is absolute whatever the second argument says. That argument
// only chooses between the two relative methods.
InheritanceMethod ParameterModifier::getDefaultInheritanceMethod(const Desc::Parameter& description,
                                                                 bool useSecondRelativeMode)
{
    if (!(description.flags & Desc::INHERITABLE))
        return InheritanceAbsolute;
    return useSecondRelativeMode ? InheritanceRelativeToInput : InheritanceRelativeToParent;
}

// ---- Tracking of the parameter object ---------------------------------------------------------

void ParameterModifier::onInheritanceChanged()
{
    changed();
}

void ParameterModifier::onParameterInserted(const ParameterBox& parameter, const std::string&)
{
    // The listener calls this modifier only for its own identifier.
    if (m_description)
        adoptParameter(parameter);
}

// The order matters: m_parameter is set before watchFunctionGraph() reads it, and changed() comes
// last so that whoever reacts to it finds the new object, bridges and graph watch in place.
void ParameterModifier::adoptParameter(const ParameterBox& parameter)
{
    m_parameter = parameter;
    bindBridges(parameter.get());
    watchFunctionGraph();
    changed();
}

void ParameterModifier::bindBridges(Parameter* parameter)
{
    // The bridges leave the object they were on first: an object that comes
    // back through undo or redo must not hear (and announce) twice, and a
    // forgotten object must not reach this modifier when it dies.
    unbindBridges();
    // A null parameter leaves the modifier bound to nothing, which is a valid state.
    if (!parameter)
        return;
    // The object itself reports its deletion, while its value and its inheritance method report
    // their own changes, hence three separate registrations.
    parameter->addListener(m_parameterBridge);
    parameter->paramValue.addListener(m_valueBridge);
    parameter->relativeTo.addListener(m_inheritanceBridge);
    // Kept apart from m_parameter because adoptParameter() has already moved that to the new
    // object when unbindBridges() must still find the old one.
    m_bridged = parameter;
}

void ParameterModifier::unbindBridges()
{
    // With no bridged object there is nothing to leave, so a second call, as when the destructor
    // runs after onParameterDeleted(), does no harm.
    if (Parameter* bridged = m_bridged.get()) {
        bridged->removeListener(&m_parameterBridge);
        bridged->paramValue.removeListener(&m_valueBridge);
        bridged->relativeTo.removeListener(&m_inheritanceBridge);
    }
    m_bridged.reset();
}

void ParameterModifier::onParameterDeleted()
{
    // Cleared first, so that watchFunctionGraph() below sees no parameter and drops the graph
    // connection. Later queries look in the list again.
    m_parameter.reset();
    unbindBridges();
    watchFunctionGraph();
    changed();
}

void ParameterModifier::onValueChanged()
{
    // Taken before watchFunctionGraph(), which may change m_watched.
    const bool watchedBefore = !m_watched.isNull();
    const bool watchedAfter = watchFunctionGraph();
    // While a graph is watched, link changes are announced by its own connection. The announcement
    // here covers constants and the steps into and out of a graph.
    if (!watchedBefore || !watchedAfter)
        changed();
}

// Brings the watch in line with the graph the parameter holds now. The result tells whether there
// is such a graph in the attached document; it is true even if no controller was found for it.
bool ParameterModifier::watchFunctionGraph()
{
    Parameter* parameter = m_parameter.get();
    // A parameter detached from the root counts as having no graph, so its watch is dropped.
    FuncGraph* graph = parameter && parameter->isAttachedToRoot() ? parameter->paramValue.childAs<FuncGraph>() : nullptr;
    if (!graph) {
        disconnectFunctionGraph();
        return false;
    }
    // Another graph than the watched one (one graph replaced by another):
    // the watch moves to it.
    if (m_watched && m_watchedGraph.get() != graph)
        disconnectFunctionGraph();
    if (!m_watched) {
        // Clearing leftovers before connecting keeps the list at one connection, so that one link
        // change calls changed() once.
        disconnectFunctionGraph();
        if (FuncGraphController* controller = FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(graph))) {
            m_watched = controller;
            m_watchedGraph = graph;
            // Edits inside the graph do not have to replace the parameter's value object, so the
            // links are followed through the controller.
            m_graphConnections.push_back(controller->linksChanged.connect([this] { changed(); }));
        }
    }
    return true;
}

FuncGraphController* ParameterModifier::getWatchedController() const
{
    // The controller is handed out only while the graph it was taken for still exists.
    return m_watchedGraph ? m_watched.data() : nullptr;
}

void ParameterModifier::disconnectFunctionGraph()
{
    // A plain boost connection stays live when its handle is destroyed, so each one is
    // disconnected before the list is cleared.
    for (boost::signals2::connection& connection : m_graphConnections) {
        if (connection.connected())
            connection.disconnect();
    }
    m_graphConnections.clear();
    m_watched = nullptr;
    m_watchedGraph.reset();
}

// ---- Queries ------------------------------------------------------------------------------

ParameterModifier::ParameterBox ParameterModifier::getParameterBox() const
{
    // The adopted object is preferred, but only while it belongs to the document. A detached one
    // is passed over in favour of a search in the list.
    Parameter* parameter = m_parameter.get();
    if (parameter && parameter->isAttachedToRoot())
        return ParameterBox(parameter);
    const ParameterList* list = m_list.get();
    if (!list || !m_description || !list->isAttachedToRoot())
        return {};
    // The search also finds an object inserted earlier in a running modification. It does not
    // adopt it: m_parameter is left as it is.
    ParametersListener* parametersListener = listener();
    return parametersListener ? parametersListener->findParameter(m_description->identifier) : ParameterBox();
}

Parameter* ParameterModifier::currentParameter() const
{
    return getParameterBox().get();
}

Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> ParameterModifier::getFunctionGraph() const
{
    // The box holds the paramValue attribute, not the graph inside it, so it is non-null for a
    // constant parameter as well; isDynamic() tells the two apart.
    Parameter* parameter = currentParameter();
    return parameter ? Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(&parameter->paramValue) : nullptr;
}

int ParameterModifier::getInheritanceMethod() const
{
    if (const Parameter* parameter = currentParameter()) {
        // A stored method equal to the attribute's own default is read as "not set" and gives way
        // to the default that the description implies.
        const unsigned int stored = parameter->relativeTo.value();
        if (stored != parameter->relativeTo.defaultValue())
            return int(stored);
    }
    return getDefaultInheritanceMethod();
}

int ParameterModifier::getDefaultInheritanceMethod() const
{
    // Without a description there are no flags to read, and the parameter counts as absolute.
    return m_description ? getDefaultInheritanceMethod(*m_description, m_useSecondRelativeMode) : InheritanceAbsolute;
}

bool ParameterModifier::isDynamic() const
{
    const Parameter* parameter = currentParameter();
    return parameter && parameter->paramValue.childAs<FuncGraph>();
}

unsigned int ParameterModifier::getType() const
{
    // Copied from the description at construction, so it can still be answered once the
    // description is gone; 0 if there was none.
    return m_type;
}

// The default depends on the method, since a relative value has another neutral point than an
// absolute one. For an unsigned parameter flagged RELATIVE_FACTOR with a described default of 5,
// the absolute method gives 5 and a relative one gives 1.
template <typename T>
T ParameterModifier::getDefaultValue(InheritanceMethod method) const
{
    if (!m_description)
        return T{};
    const Desc::Parameter& description = *m_description;
    const bool relative = method != InheritanceAbsolute;
    if constexpr (std::is_same_v<T, bool>) {
        return DataController::getDescDefaultBool(relative, description);
    } else if constexpr (std::is_same_v<T, unsigned int>) {
        unsigned int result = 0;
        if (forcedRelativeUnsigned(method, description, result))
            return result;
        // For a dropdown the item flagged as default decides, and 0 is used if no item has the
        // flag. The description's defaultValue is not consulted in this case.
        if (description.flags & Desc::DROPDOWN) {
            const auto item = Desc::findEnumItemByFlags(description.enumItems, Desc::DEFAULT_ITEM);
            return item == description.enumItems.end() ? 0u : static_cast<unsigned int>(item->value);
        }
        const boost::any& value = description.defaultValue;
        // A description without a default is legitimate and gives 0 without an error message.
        if (value.empty())
            return 0;
        // The pointer form of any_cast gives null on a mismatch instead of throwing, and it
        // matches exact types only. An integer default wrapped in a one-element vector therefore
        // needs its own attempt below: a Vec<int, 1> holding 3 becomes 3u.
        if (const auto* number = boost::any_cast<unsigned int>(&value))
            return *number;
        if (const auto* vector = boost::any_cast<Vec<int, 1>>(&value))
            return static_cast<unsigned int>((*vector)[0]);
        Ptv::Core::Log::error(kModifierLogCategory,
                              QCoreApplication::translate("ParameterModifier",
                                                          "The default value of parameter '%1' is not an integer: 0 "
                                                          "is used instead.")
                                  .arg(QString::fromStdString(description.identifier)));
        return 0;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return DataController::getDescDefaultString(relative, description);
    } else {
        return DataController::getDescDefaultVector<T>(relative, description);
    }
}

template <typename T>
T ParameterModifier::getConstantValue() const
{
    if (const Parameter* parameter = currentParameter()) {
        // Only a stored constant of exactly type T counts. A function graph, a constant of another
        // type or an empty value falls through to the default for the method in force.
        if (const auto* constant = dynamic_cast<const Ptv::Data::Attribute<T>*>(parameter->paramValue.child()))
            return constant->value();
    }
    return getDefaultValue<T>(InheritanceMethod(getInheritanceMethod()));
}

// The template's body is in this source file, so other sources can link only against the types
// instantiated here. A new value type needs its own line.
#define PTV_MODIFIER_GET_CONSTANT(T) template T ParameterModifier::getConstantValue<T>() const;
PTV_MODIFIER_GET_CONSTANT(bool)
PTV_MODIFIER_GET_CONSTANT(unsigned int)
PTV_MODIFIER_GET_CONSTANT(Ptv::Data::Vec2i)
PTV_MODIFIER_GET_CONSTANT(Ptv::Data::Vec3i)
PTV_MODIFIER_GET_CONSTANT(Ptv::Data::Vec4i)
PTV_MODIFIER_GET_CONSTANT(Ptv::Data::Vec1f)
PTV_MODIFIER_GET_CONSTANT(Ptv::Data::Vec2f)
PTV_MODIFIER_GET_CONSTANT(Ptv::Data::Vec3f)
PTV_MODIFIER_GET_CONSTANT(Ptv::Data::Vec4f)
PTV_MODIFIER_GET_CONSTANT(std::string)
#undef PTV_MODIFIER_GET_CONSTANT

boost::any ParameterModifier::getValue() const
{
    // Stays empty if no value type matches and the lambda is never run.
    boost::any result;
    ParameterValueTypes::with(getType(), [&](auto tag) {
        using T = typename decltype(tag)::type;
        const T value = getConstantValue<T>();
        if constexpr (ParameterValueTypes::isColorVector<T>) {
            SpotColorPair spot = getSpotColorInfo();
            // A colour is wrapped together with its spot colour only when the book id is non-zero;
            // otherwise the plain vector is returned. switchToConstantValue() accepts both forms,
            // so the result can be passed back to it.
            if (spot.first != 0) {
                result = Color<T>(value, spot.first, std::move(spot.second));
                return;
            }
        }
        result = value;
    });
    return result;
}

QString ParameterModifier::getValueAsString() const
{
    if (const Parameter* parameter = currentParameter()) {
        const Ptv::Data::BaseObject* value = parameter->paramValue.child();
        // A function-driven value has no single text, so a null string is returned rather than the
        // default.
        if (dynamic_cast<const FuncGraph*>(value))
            return QString();
        // Works through the common base class, so the text follows the type actually stored, even
        // if that differs from the described one.
        if (const auto* constant = dynamic_cast<const Ptv::Data::AttributeBase*>(value))
            return QString::fromStdString(constant->toString());
    }
    // Reached when there is no parameter object, or its value is neither a graph nor an attribute:
    // the default is shown.
    QString text;
    const InheritanceMethod method = InheritanceMethod(getInheritanceMethod());
    ParameterValueTypes::with(getType(), [&](auto tag) {
        using T = typename decltype(tag)::type;
        text = modifierValueText(getDefaultValue<T>(method));
    });
    return text;
}

bool ParameterModifier::isDefaultValue() const
{
    // No object in the list means that nothing overrides the default.
    if (!currentParameter())
        return true;
    bool isDefault = true;
    ParameterValueTypes::with(getType(), [&](auto tag) {
        using T = typename decltype(tag)::type;
        // The comparison uses the default of the method in force. For an unsigned RELATIVE_FACTOR
        // parameter with a relative method, a stored 1 is the default even where the description
        // says 5.
        isDefault = getDefaultValue<T>(InheritanceMethod(getInheritanceMethod())) == getConstantValue<T>();
    });
    return isDefault;
}

SpotColorPair ParameterModifier::getSpotColorInfo() const
{
    // A present parameter answers with its own ids, even when they say there is no spot colour.
    // The described default is used only when the object is absent.
    if (const Parameter* parameter = currentParameter())
        return {parameter->spotColorInfo.spotColorBookId.value(), parameter->spotColorInfo.spotColorId.value()};
    return getDefaultSpotColorInfo();
}

SpotColorPair ParameterModifier::getDefaultSpotColorInfo() const
{
    if (!m_description)
        return {};
    // Only a default given as a three- or four-component float colour carries spot colour ids.
    // Other defaults give an empty pair, whose book id is 0.
    const boost::any& value = m_description->defaultValue;
    if (const auto* color = boost::any_cast<Color<Vec<float, 3>>>(&value))
        return {color->spotColorBookId, color->spotColorId};
    if (const auto* color = boost::any_cast<Color<Vec<float, 4>>>(&value))
        return {color->spotColorBookId, color->spotColorId};
    return {};
}

// Recognises the graph shape that buildInputFunctionGraph() makes and reads the input's identifier
// back from it. The input argument is written only on success, so a caller's value survives a
// false result.
bool ParameterModifier::getFunctionInputInfo(Desc::InputInfo& input) const
{
    const Parameter* parameter = currentParameter();
    const FuncGraph* graph = parameter ? parameter->paramValue.childAs<FuncGraph>() : nullptr;
    if (!graph)
        return false;
    const FuncNode* node = outputNodeOf(*graph);
    // That shape has exactly one datum on its output node, so a node with more or fewer is not
    // treated as following an input.
    if (!node || node->funcDatas.size() != 1)
        return false;
    const std::shared_ptr<Desc::Function> function = functionDescriptionNamed(node->function.value());
    if (!function)
        return false;
    for (Ptv::Data::BaseObject* child : node->funcDatas) {
        const auto* data = static_cast<const FuncData*>(child);
        const auto* text = data->constantValue.childAs<Ptv::MVXData::Content::ConstantValueString>();
        // buildOneNodeGraph() names the datum after the function itself, and the same name is
        // required here.
        if (data->name.value() == function->identifier && text) {
            input.identifier = text->value();
            // The graph stores only the identifier. The type is taken from this parameter, not
            // from the input.
            input.type = getType();
            return true;
        }
    }
    return false;
}

// ---- Running edits ------------------------------------------------------------------------

bool ParameterModifier::runEdit(const char* undoText, const Edit& edit) const
{
    const QString label =
        QCoreApplication::translate("Ptv::MVXData::Desc::Filters", m_description ? m_description->label.c_str() : "");
    // The text is translated with %1 still in it and the label is inserted afterwards, so undoText
    // has to be the untranslated pattern.
    const QString text = QCoreApplication::translate("ParameterModifier", undoText).arg(label, 0, QLatin1Char(' '));
    // The merge id given at construction goes along with each edit, and the edit's outcome is
    // passed back to the caller.
    return GraphEdits::run(edit, text, m_mergeId);
}

Parameter* ParameterModifier::createParameter(ModificationContext& context) const
{
    ParameterList* list = m_list.get();
    // Null tells the calling edit that no parameter can be made, and the edits then return false.
    if (!list || !m_description)
        return nullptr;
    return DataController::createParameter(context, *list, *m_description);
}

// ---- Constant values ----------------------------------------------------------------------

template <typename T>
void ParameterModifier::writeConstantInPlace(ModificationContext& context, Parameter& parameter, const T& value,
                                             InheritanceMethod method, const SpotColorPair& spot)
{
    // An attribute of the right type is reused, so the value object stays the same while its
    // content changes.
    auto* constant = dynamic_cast<Ptv::Data::Attribute<T>*>(parameter.paramValue.child());
    if (!constant) {
        // With no constant of type T, a zero one is put in first, and the code below then treats
        // both cases alike. For a value of 4 the attribute is set in as 0 and then changed to 4.
        // From set() on it belongs to paramValue.
        Ptv::Data::BaseObject* zero = DataController::makeConstantValue(T{});
        parameter.paramValue.set(context, zero);
        constant = static_cast<Ptv::Data::Attribute<T>*>(zero);
    }
    auto& bookId = parameter.spotColorInfo.spotColorBookId;
    auto& colorId = parameter.spotColorInfo.spotColorId;
    const unsigned int storedMethod = unsigned(method);
    // If value and spot colour already match, only the inheritance method may still differ, and
    // nothing else is written.
    if (constant->value() == value && spot.first == bookId.value() && spot.second == colorId.value()) {
        if (parameter.relativeTo.value() != storedMethod)
            parameter.relativeTo.setValue(context, storedMethod);
        return;
    }
    constant->setValue(context, value);
    // Unchanged ids are skipped, which keeps needless steps out of the modification.
    if (bookId.value() != spot.first)
        bookId.setValue(context, spot.first);
    if (colorId.value() != spot.second)
        colorId.setValue(context, spot.second);
    if (parameter.relativeTo.value() != storedMethod)
        parameter.relativeTo.setValue(context, storedMethod);
}

template <typename T>
void ParameterModifier::replaceFuncGraphByConstant(ModificationContext& context, Parameter& parameter, const T& value,
                                                   InheritanceMethod method, const SpotColorPair& spot)
{
    // Putting the constant in takes the place of the whole graph. Method and spot colour are then
    // written without comparing.
    parameter.paramValue.set(context, DataController::makeConstantValue(value));
    parameter.relativeTo.setValue(context, unsigned(method));
    parameter.spotColorInfo.spotColorBookId.setValue(context, spot.first);
    parameter.spotColorInfo.spotColorId.setValue(context, spot.second);
}

template <typename T>
void ParameterModifier::writeConstant(ModificationContext& context, const T& value, InheritanceMethod method,
                                      const SpotColorPair& spot)
{
    // The bound object, or the first of the list with the identifier (one
    // made earlier in the running modification included).
    if (Parameter* parameter = currentParameter()) {
        // Only a graph needs its value object replaced; other contents go through the in-place
        // path, which reuses a matching constant.
        if (parameter->paramValue.childAs<FuncGraph>())
            replaceFuncGraphByConstant(context, *parameter, value, method, spot);
        else
            writeConstantInPlace(context, *parameter, value, method, spot);
        return;
    }
    ParameterList* list = m_list.get();
    if (!list || !m_description)
        return;
    // Name and value are set without history while the object is still outside the list, because
    // the insertion is the step to record. The name must be there before pushBack(), since the
    // listener finds parameters by their identifier.
    auto* parameter = new Parameter();
    parameter->name.setValueNoHistory(m_description->identifier);
    parameter->paramValue.setNoHistory(DataController::makeConstantValue(value));
    list->pushBack(context, parameter);
    // From here on the object is part of the list, so its changes go through the context.
    parameter->relativeTo.setValue(context, unsigned(method));
    parameter->spotColorInfo.spotColorBookId.setValue(context, spot.first);
    parameter->spotColorInfo.spotColorId.setValue(context, spot.second);
}

template <typename T>
bool ParameterModifier::setConstantParameterValue(const T& value, const SpotColorPair& spot)
{
    // The lambda borrows value and spot by reference, so the edit has to run before this call
    // returns. The method is read inside the edit and kept as it was.
    return runEdit("Parameter '%1' changed", [this, &value, &spot](ModificationContext& context) {
        writeConstant(context, value, InheritanceMethod(getInheritanceMethod()), spot);
        return true;
    });
}

template <typename T>
bool ParameterModifier::setConstantParameterRelativeTo(const T& value, InheritanceMethod method)
{
    // An empty pair: writing a value for another method also takes away any spot colour.
    const SpotColorPair none;
    return runEdit("Parameter '%1' constant", [this, &value, method, &none](ModificationContext& context) {
        writeConstant(context, value, method, none);
        return true;
    });
}

template <typename T>
bool ParameterModifier::switchToConstantValueTyped(const T& value, const SpotColorPair& spot)
{
    // A function-driven parameter answers its default as constant: it is
    // switched whatever the value, so that it never stays driven.
    if (!isDynamic() && value == getConstantValue<T>() && spot == getSpotColorInfo())
        return true;
    const InheritanceMethod method = InheritanceMethod(getInheritanceMethod());
    // When value, method and spot colour all equal their defaults, the object is erased instead of
    // storing a copy. With a default of 5 and a stored 8, setting 5 removes the parameter, and the
    // next read gives 5 from the description.
    if (value == getDefaultValue<T>(method) && method == getDefaultInheritanceMethod() &&
        spot == getDefaultSpotColorInfo())
        return removeParameterValue();
    return setConstantParameterValue(value, spot);
}

bool ParameterModifier::switchToConstantValue(const boost::any& value)
{
    // A text (or a spot colour's name) the package cannot store is refused
    // before anything changes: stored, it would fail every later save.
    if (!isStorableValue(value)) {
        warnUnstorable(QStringLiteral("The value given to parameter \"%1\"")
                           .arg(m_description ? QString::fromStdString(m_description->identifier) : QString()));
        return false;
    }
    bool result = false;
    // Expects the exact value type of the parameter, or Color of it for colour vectors. An int
    // given to an unsigned int parameter is not converted but logged and refused.
    const bool typed = ParameterValueTypes::with(getType(), [&](auto tag) {
        using T = typename decltype(tag)::type;
        if constexpr (ParameterValueTypes::isColorVector<T>) {
            // Color<T> and T are different types to any_cast, so both are tried. A plain vector
            // carries no spot colour and clears a stored one.
            if (const auto* color = boost::any_cast<Color<T>>(&value)) {
                result = switchToConstantValueTyped(color->value, {color->spotColorBookId, color->spotColorId});
                return;
            }
            if (const T* vector = boost::any_cast<T>(&value)) {
                result = switchToConstantValueTyped(*vector, SpotColorPair());
                return;
            }
            Ptv::Core::Log::error(kModifierLogCategory,
                                  QStringLiteral("Bad any_cast to vector type in switchToConstantValue"));
        } else {
            if (const T* typedValue = boost::any_cast<T>(&value)) {
                result = switchToConstantValueTyped(*typedValue, SpotColorPair());
                return;
            }
            Ptv::Core::Log::error(kModifierLogCategory, QStringLiteral("Bad any_cast in switchToConstantValue"));
        }
    });
    // False if the parameter's type is unknown, if the value has the wrong type, or if the edit
    // itself failed.
    return typed && result;
}

bool ParameterModifier::setValueFromPreset(const PresetValue& value)
{
    // Presets take the same path as other values and so pass the same storability and type checks.
    return switchToConstantValue(value.toAny());
}

// ---- Function-driven and input-driven values -----------------------------------------------

bool ParameterModifier::resetFunctionGraph(ModificationContext& context, Parameter& parameter,
                                           InheritanceMethod method)
{
    // An existing graph is emptied in place rather than replaced, so its object, and the watch
    // that watchFunctionGraph() keeps on it, can stay.
    if (auto* graph = parameter.paramValue.childAs<FuncGraph>()) {
        // The root is cleared before the nodes, so that it never names a node already removed.
        graph->rootNode.setValue(context, 0u);
        if (!graph->paramNodes.empty())
            graph->paramNodes.clear(context);
    } else {
        parameter.paramValue.set(context, new FuncGraph());
    }
    parameter.relativeTo.setValue(context, unsigned(method));
    return true;
}

// Fills an empty graph with one node that becomes its output. The caller must have put a graph
// into the parameter, as resetFunctionGraph() does. The constant passes into this method's
// ownership, whatever the outcome.
bool ParameterModifier::buildOneNodeGraph(ModificationContext& context, Parameter& parameter, int functionKind,
                                          Ptv::Data::BaseObject* constant)
{
    auto* graph = parameter.paramValue.childAs<FuncGraph>();
    const std::shared_ptr<Desc::Function> function = DataController::getFunction(functionKind);
    if (!graph || !function) {
        // Nothing has taken the constant yet, so each early exit has to delete it.
        delete constant;
        return false;
    }
    FuncNode* node = DataController::createFunctionNode(context, *graph, functionKind);
    if (!node) {
        delete constant;
        return false;
    }
    auto* data = new FuncData();
    // The single datum is named after the function, which is how getFunctionInputInfo() finds it
    // again. Name and constant are set without history because the datum joins the node only at
    // pushBack() below.
    data->name.setValueNoHistory(function->identifier);
    data->constantValue.setNoHistory(constant);
    node->funcDatas.pushBack(context, data);
    // The output is stored as a uid, not as a pointer: for a node with uid 3 the root becomes 3,
    // and outputNodeOf() searches for that number. It is set last, once the node is complete.
    graph->rootNode.setValue(context, node->uid.value());
    return true;
}

template <typename T>
bool ParameterModifier::buildConstantFunctionGraph(ModificationContext& context, Parameter& parameter,
                                                   const T& value, InheritanceMethod method) const
{
    // Has to run first: it guarantees a graph with no nodes, which the next call relies on.
    resetFunctionGraph(context, parameter, method);
    return buildOneNodeGraph(context, parameter, ParameterValueTypes::constantFunctionKind<T>(),
                             DataController::makeConstantValue(value));
}

bool ParameterModifier::buildInputFunctionGraph(ModificationContext& context, Parameter& parameter,
                                                const Desc::InputInfo& input, InheritanceMethod method) const
{
    resetFunctionGraph(context, parameter, method);
    // The node holds the input's identifier as a text constant, not the input's current value. The
    // type must have a reading function; switchToFunctionFromInput() checks this before it starts
    // the edit.
    return buildOneNodeGraph(context, parameter, ParameterValueTypes::inputReadingFunctionKind(input.type),
                             DataController::makeConstantValue(input.identifier));
}

template <typename T>
bool ParameterModifier::switchFromConstantValueToFuncGraph(const T& value)
{
    return runEdit("Parameter '%1' changed", [this, &value](ModificationContext& context) {
        // Read before anything is written, since resetFunctionGraph() stores the method again
        // along with the emptied graph.
        const InheritanceMethod method = InheritanceMethod(getInheritanceMethod());
        Parameter* parameter = currentParameter();
        if (!parameter)
            parameter = createParameter(context);
        // Without the constant function the edit is dropped whole.
        return parameter && buildConstantFunctionGraph(context, *parameter, value, method);
    });
}

template <typename T>
T ParameterModifier::getFunctionGraphValue() const
{
    const Parameter* parameter = currentParameter();
    if (const FuncGraph* graph = parameter ? parameter->paramValue.childAs<FuncGraph>() : nullptr) {
        const FuncNode* node = outputNodeOf(*graph);
        const std::shared_ptr<Desc::Function> function =
            node ? functionDescriptionNamed(node->function.value()) : nullptr;
        // Reads back what buildConstantFunctionGraph() wrote. A graph ending in a constant node of
        // 0.5 gives 0.5, while one ending in another kind of function has no constant to offer and
        // gives the default.
        if (function && function->kind == ParameterValueTypes::constantFunctionKind<T>() && !node->funcDatas.empty()) {
            const auto* data = static_cast<const FuncData*>(node->funcDatas.front());
            if (const auto* constant = dynamic_cast<const Ptv::Data::Attribute<T>*>(data->constantValue.child()))
                return constant->value();
        }
    }
    return getDefaultValue<T>(InheritanceMethod(getInheritanceMethod()));
}

bool ParameterModifier::switchToFuncGraph()
{
    bool result = true;
    ParameterValueTypes::with(getType(), [&](auto tag) {
        using T = typename decltype(tag)::type;
        // The current value is carried over into the new graph. If the parameter is already
        // driven, its graph is rebuilt as a single constant node with the value read from the old
        // one.
        const T value = isDynamic() ? getFunctionGraphValue<T>() : getConstantValue<T>();
        result = switchFromConstantValueToFuncGraph(value);
    });
    return result;
}

bool ParameterModifier::switchFromFuncGraphToConstantValue()
{
    // There is no graph to leave, so nothing is edited and the caller is told so.
    if (!isDynamic())
        return false;
    bool result = true;
    ParameterValueTypes::with(getType(), [&](auto tag) {
        using T = typename decltype(tag)::type;
        // The value comes from the graph's constant node, or is the default if the graph does not
        // end in one. A graph supplies no spot colour, so the ids are cleared.
        result = setConstantParameterValue(getFunctionGraphValue<T>(), SpotColorPair());
    });
    return result;
}

bool ParameterModifier::switchToEmptyFunction()
{
    return runEdit("Parameter '%1' changed", [this](ModificationContext& context) {
        const InheritanceMethod method = InheritanceMethod(getInheritanceMethod());
        // An existing parameter keeps its object and its method; only the value turns into an
        // empty graph.
        if (Parameter* parameter = currentParameter()) {
            resetFunctionGraph(context, *parameter, method);
            return true;
        }
        Parameter* parameter = createParameter(context);
        // Without a list or a description there is nothing to edit, and false drops the edit.
        if (!parameter)
            return false;
        parameter->relativeTo.setValue(context, unsigned(method));
        return true;
    });
}

bool ParameterModifier::switchToFunctionFromInput(const Desc::InputInfo& input)
{
    // A negative kind means that no function reads inputs of this type. Checking before runEdit()
    // keeps an existing value from being cleared for a graph that could not be built.
    if (ParameterValueTypes::inputReadingFunctionKind(input.type) < 0) {
        Ptv::Core::Log::error(kModifierLogCategory,
                              QCoreApplication::translate("ParameterModifier",
                                                          "Input '%1' has no value type that a parameter can "
                                                          "follow: parameter '%2' is left unchanged.")
                                  .arg(QString::fromStdString(input.identifier),
                                       QString::fromStdString(m_description ? m_description->identifier
                                                                            : std::string())));
        return false;
    }
    return runEdit("Parameter '%1' changed", [this, &input](ModificationContext& context) {
        const InheritanceMethod method = InheritanceMethod(getInheritanceMethod());
        Parameter* parameter = currentParameter();
        if (!parameter)
            parameter = createParameter(context);
        return parameter && buildInputFunctionGraph(context, *parameter, input, method);
    });
}

bool ParameterModifier::setFunctionParameterRelativeTo(InheritanceMethod method)
{
    const ParameterList* list = m_list.get();
    if (!list || !list->isAttachedToRoot())
        return false;
    // A method already in force, stored or implied by default, needs no edit and gives false.
    if (int(method) == getInheritanceMethod())
        return false;
    // A driven parameter keeps its graph and only the method changes. A constant is handled
    // differently below, since its number has another meaning under another method.
    if (isDynamic()) {
        return runEdit("Set Parameter '%1' dynamic", [this, method](ModificationContext& context) {
            Parameter* parameter = currentParameter();
            if (!parameter)
                return false;
            parameter->relativeTo.setValue(context, unsigned(method));
            return true;
        });
    }
    // Going back to the default method means going back to the default altogether, so the object
    // is erased.
    if (int(method) == getDefaultInheritanceMethod() && currentParameter())
        return removeParameterValue();
    bool result = false;
    ParameterValueTypes::with(getType(), [&](auto tag) {
        using T = typename decltype(tag)::type;
        // The old number is not carried over but replaced by the new method's default. For an
        // unsigned RELATIVE_FACTOR parameter holding 8 as absolute, switching to a non-default
        // relative method stores 1.
        result = setConstantParameterRelativeTo(getDefaultValue<T>(method), method);
    });
    return result;
}

bool ParameterModifier::removeParameterValue()
{
    return runEdit("Parameter '%1' changed", [this](ModificationContext& context) {
        ParameterList* list = m_list.get();
        // Having nothing to remove counts as success: the parameter is at its default either way.
        if (!list || !m_description)
            return true;
        // The first object of the list with the identifier.
        ParametersListener* parametersListener = listener();
        // Searched in the list instead of taken from m_parameter, because eraseObject() needs an
        // object that this list holds.
        Parameter* parameter =
            parametersListener ? parametersListener->findParameter(m_description->identifier).get() : nullptr;
        if (parameter)
            list->eraseObject(context, parameter);
        return true;
    });
}

bool ParameterModifier::resetToDefault()
{
    // No object means the default already applies; false tells the caller that nothing was
    // changed.
    if (!getParameterBox())
        return false;
    return removeParameterValue();
}

} // namespace Ptv::MVXDataControl
