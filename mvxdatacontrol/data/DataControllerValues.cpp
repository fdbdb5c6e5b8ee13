// Constant values of package content as boost::any, and node-library
// description defaults.

#include "mvxdatacontrol/data/DataController.h"

#include <QCoreApplication>

#include "core/Log.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/FuncData.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/content/PresetInput.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdatacontrol/params/ParameterValueTypes.h"

namespace Ptv::MVXDataControl {

namespace {

using namespace Ptv::MVXData::Content;
using Ptv::Data::BaseObject;
using Ptv::Data::Color;
using Ptv::Data::ContainerUnionBase;
using Ptv::Data::Vec;

constexpr unsigned int kColor = 1;
constexpr unsigned int kGrayscale = 2;
constexpr unsigned int kBoolean = 4;
constexpr unsigned int kInteger1 = 16;
constexpr unsigned int kInteger2 = 32;
constexpr unsigned int kInteger3 = 64;
constexpr unsigned int kInteger4 = 128;
constexpr unsigned int kFloat1 = 256;
constexpr unsigned int kFloat2 = 512;
constexpr unsigned int kFloat3 = 1024;
constexpr unsigned int kFloat4 = 2048;
constexpr unsigned int kString = 0x4000;
constexpr unsigned int kPath = 0x8000;

constexpr int kRelativeDefaultZero = 0x20000;
constexpr int kRelativeDefaultOne = 0x40000;

/// The constant class that stores values of the type V.
template <typename V> struct ClassOf;
template <> struct ClassOf<bool> { using type = ConstantValueBool; };
// Node parameters of type INTEGER1 hold an unsigned 32-bit constant.
template <> struct ClassOf<unsigned int> { using type = ConstantValueInt32; };
template <> struct ClassOf<std::string> { using type = ConstantValueString; };
template <> struct ClassOf<Vec<int, 1>> { using type = ConstantValueInt1; };
template <> struct ClassOf<Vec<int, 2>> { using type = ConstantValueInt2; };
template <> struct ClassOf<Vec<int, 3>> { using type = ConstantValueInt3; };
template <> struct ClassOf<Vec<int, 4>> { using type = ConstantValueInt4; };
template <> struct ClassOf<Vec<float, 1>> { using type = ConstantValueFloat1; };
template <> struct ClassOf<Vec<float, 2>> { using type = ConstantValueFloat2; };
template <> struct ClassOf<Vec<float, 3>> { using type = ConstantValueFloat3; };
template <> struct ClassOf<Vec<float, 4>> { using type = ConstantValueFloat4; };

/// Calls the function with a value of the type the word carries (a tag),
/// and answers its result; `otherwise` for a word without constants.
template <typename F>
auto withWordType(unsigned int word, F&& function, decltype(function(bool{})) otherwise)
{
    switch (word) {
    case kColor:
    case kFloat4: return function(Vec<float, 4>{});
    case kGrayscale:
    case kFloat1: return function(Vec<float, 1>{});
    case kFloat2: return function(Vec<float, 2>{});
    case kFloat3: return function(Vec<float, 3>{});
    case kBoolean: return function(bool{});
    case kInteger1: return function(Vec<int, 1>{});
    case kInteger2: return function(Vec<int, 2>{});
    case kInteger3: return function(Vec<int, 3>{});
    case kInteger4: return function(Vec<int, 4>{});
    case kString:
    case kPath: return function(std::string{});
    default: return otherwise;
    }
}

template <typename V>
BaseObject* newConstant(const V& value)
{
    auto* object = new typename ClassOf<V>::type();
    object->setValueNoHistory(value);
    return object;
}

/// Steps 5 to 7 of the undoable store for one type.
template <typename V>
bool storeUndoable(Ptv::Data::ModificationContext& context, ContainerUnionBase& target, const boost::any& value)
{
    const V* typed = boost::any_cast<V>(&value);
    if (!typed)
        return false;
    using Class = typename ClassOf<V>::type;
    if (auto* stored = target.childAs<Class>(); stored && stored->value() == *typed)
        return true;
    target.set(context, newConstant(*typed));
    return true;
}

template <typename V>
bool storeDirect(ContainerUnionBase& target, const boost::any& value)
{
    const V* typed = boost::any_cast<V>(&value);
    if (!typed)
        return false;
    target.setNoHistory(newConstant(*typed));
    return true;
}

template <typename V>
boost::any readAs(const ContainerUnionBase& source)
{
    if (auto* stored = source.childAs<typename ClassOf<V>::type>())
        return boost::any(stored->value());
    return {};
}

/// The colour steps of the stores into a graph input: V is Vec<float, 3> or
/// Vec<float, 4>, matching the word. Null when the value is no such colour.
template <typename V>
const Color<V>* colorOf(const boost::any& value)
{
    return boost::any_cast<Color<V>>(&value);
}

template <typename V>
void storeColorUndoable(Ptv::Data::ModificationContext& context, ParamInput& input, const Color<V>& color)
{
    using Class = typename ClassOf<V>::type;
    auto* stored = input.defaultValue.childAs<Class>();
    if (!stored || !(stored->value() == color.value))
        input.defaultValue.set(context, newConstant(color.value));
    if (input.spotColorInfo.spotColorBookId.value() != color.spotColorBookId)
        input.spotColorInfo.spotColorBookId.setValue(context, color.spotColorBookId);
    if (input.spotColorInfo.spotColorId.value() != color.spotColorId)
        input.spotColorInfo.spotColorId.setValue(context, color.spotColorId);
}

template <typename V>
void storeColorDirect(ParamInput& input, const Color<V>& color)
{
    using Class = typename ClassOf<V>::type;
    auto* stored = input.defaultValue.childAs<Class>();
    if (!stored || !(stored->value() == color.value))
        input.defaultValue.setNoHistory(newConstant(color.value));
    input.spotColorInfo.spotColorBookId.setValueNoHistory(color.spotColorBookId);
    input.spotColorInfo.spotColorId.setValueNoHistory(color.spotColorId);
}

template <typename T>
T unitValue()
{
    if constexpr (std::is_same_v<T, bool>) {
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return {};
    } else {
        T unit;
        for (auto& component : unit)
            component = 1;
        return unit;
    }
}

/// The forced relative default, when the flags ask for one.
template <typename T>
bool forcedDefault(bool relative, const Ptv::MVXData::Desc::Parameter& description, T& result)
{
    if (!relative)
        return false;
    if (description.flags & kRelativeDefaultZero) {
        result = T{};
        return true;
    }
    if (description.flags & kRelativeDefaultOne) {
        result = unitValue<T>();
        return true;
    }
    return false;
}

/// Logs that the description's default is not of the type asked for.
void refuseDescriptionDefault(const Ptv::MVXData::Desc::Parameter& description, bool* ok)
{
    if (ok)
        *ok = false;
    Ptv::Core::Log::error(
        QStringLiteral("DataController"),
        QCoreApplication::translate("DataController",
                                    "The default value of parameter '%1' does not match its type: it is ignored.")
            .arg(QString::fromStdString(description.identifier)));
}

/// Whether the value holds the type the word carries (colours excepted).
bool holdsWordType(unsigned int word, const boost::any& value)
{
    return withWordType(
        word, [&value](auto tag) { return boost::any_cast<decltype(tag)>(&value) != nullptr; }, false);
}

} // namespace

bool DataController::setConstantValue(ModificationContext& context, ParamInput& input, const boost::any& value)
{
    const unsigned int word = input.type.value();
    if (word == kFloat3) {
        if (const auto* color = colorOf<Vec<float, 3>>(value)) {
            storeColorUndoable(context, input, *color);
            return true;
        }
    } else if (word == kFloat4) {
        if (const auto* color = colorOf<Vec<float, 4>>(value)) {
            storeColorUndoable(context, input, *color);
            return true;
        }
    }
    // A refused value changes nothing, the spot colour neither.
    if (!holdsWordType(word, value))
        return false;
    if (input.spotColorInfo.spotColorBookId.value() != 0)
        input.spotColorInfo.spotColorBookId.setValue(context, 0u);
    if (!input.spotColorInfo.spotColorId.value().empty())
        input.spotColorInfo.spotColorId.setValue(context, std::string());
    return withWordType(
        word,
        [&](auto tag) { return storeUndoable<decltype(tag)>(context, input.defaultValue, value); },
        false);
}

bool DataController::setConstantValueNoHistory(ParamInput& input, const boost::any& value)
{
    const unsigned int word = input.type.value();
    if (word == kFloat3) {
        if (const auto* color = colorOf<Vec<float, 3>>(value)) {
            storeColorDirect(input, *color);
            return true;
        }
    } else if (word == kFloat4) {
        if (const auto* color = colorOf<Vec<float, 4>>(value)) {
            storeColorDirect(input, *color);
            return true;
        }
    }
    if (!holdsWordType(word, value))
        return false;
    input.spotColorInfo.spotColorBookId.setValueNoHistory(0);
    input.spotColorInfo.spotColorId.setValueNoHistory(std::string());
    return withWordType(
        word, [&](auto tag) { return storeDirect<decltype(tag)>(input.defaultValue, value); }, false);
}

bool DataController::setConstantValueNoHistory(PresetInput& input, const boost::any* value)
{
    if (!value || value->empty())
        return false;
    const unsigned int word = input.type.value();
    BaseObject* created = nullptr;
    std::uint32_t bookId = 0;
    std::string spotId;
    auto take = [&](auto tag) {
        using V = decltype(tag);
        if (const V* typed = boost::any_cast<V>(value)) {
            created = newConstant(*typed);
            return true;
        }
        return false;
    };
    auto takeColor = [&](auto tag) {
        using V = decltype(tag);
        if (take(tag))
            return true;
        if (const auto* color = boost::any_cast<Color<V>>(value)) {
            created = newConstant(color->value);
            bookId = color->spotColorBookId;
            spotId = color->spotColorId;
            return true;
        }
        return false;
    };
    bool accepted = false;
    switch (word) {
    case kBoolean: accepted = take(bool{}); break;
    case kInteger1:
        accepted = take(Vec<int, 1>{});
        if (!accepted) {
            if (const auto* number = boost::any_cast<unsigned int>(value)) {
                created = newConstant(Vec<int, 1>(static_cast<int>(*number)));
                accepted = true;
            }
        }
        break;
    case kInteger2: accepted = take(Vec<int, 2>{}); break;
    case kInteger3: accepted = take(Vec<int, 3>{}); break;
    case kInteger4: accepted = take(Vec<int, 4>{}); break;
    case kFloat1: accepted = take(Vec<float, 1>{}); break;
    case kFloat2: accepted = take(Vec<float, 2>{}); break;
    case kFloat3: accepted = takeColor(Vec<float, 3>{}); break;
    case kFloat4: accepted = takeColor(Vec<float, 4>{}); break;
    case kString:
    case kPath: accepted = take(std::string{}); break;
    default: break;
    }
    if (!accepted)
        return false;
    input.paramValue.setNoHistory(created);
    input.spotColorInfo.spotColorBookId.setValueNoHistory(bookId);
    input.spotColorInfo.spotColorId.setValueNoHistory(spotId);
    return true;
}

boost::any DataController::getValueAsAny(const ParamInput& input)
{
    const unsigned int word = input.type.value();
    const std::uint32_t bookId = input.spotColorInfo.spotColorBookId.value();
    if (bookId != 0 && (word == kFloat3 || word == kFloat4)) {
        const std::string& spotId = input.spotColorInfo.spotColorId.value();
        if (word == kFloat3) {
            if (auto* stored = input.defaultValue.childAs<ConstantValueFloat3>())
                return boost::any(Color<Vec<float, 3>>(stored->value(), bookId, spotId));
        } else if (auto* stored = input.defaultValue.childAs<ConstantValueFloat4>()) {
            return boost::any(Color<Vec<float, 4>>(stored->value(), bookId, spotId));
        }
        return {};
    }
    return withWordType(
        word, [&](auto tag) { return readAs<decltype(tag)>(input.defaultValue); }, boost::any(false));
}

boost::any DataController::getValueAsAny(const PresetInput& input)
{
    const unsigned int word = input.type.value();
    const std::uint32_t bookId = input.spotColorInfo.spotColorBookId.value();
    const std::string& spotId = input.spotColorInfo.spotColorId.value();
    switch (word) {
    case kFloat3:
        if (auto* stored = input.paramValue.childAs<ConstantValueFloat3>()) {
            if (bookId != 0)
                return boost::any(Color<Vec<float, 3>>(stored->value(), bookId, spotId));
            return boost::any(stored->value());
        }
        return {};
    case kFloat4:
        if (auto* stored = input.paramValue.childAs<ConstantValueFloat4>()) {
            if (bookId != 0)
                return boost::any(Color<Vec<float, 4>>(stored->value(), bookId, spotId));
            return boost::any(stored->value());
        }
        return {};
    case kColor:
    case kGrayscale:
        return {};
    default:
        return withWordType(
            word, [&](auto tag) { return readAs<decltype(tag)>(input.paramValue); }, boost::any());
    }
}

bool DataController::getDescDefaultBool(bool relative, const Ptv::MVXData::Desc::Parameter& description)
{
    bool result = false;
    if (forcedDefault(relative, description, result))
        return result;
    if (const bool* value = boost::any_cast<bool>(&description.defaultValue))
        return *value;
    if (const auto* value = boost::any_cast<Vec<int, 1>>(&description.defaultValue))
        return (*value)[0] != 0;
    return false;
}

Vec<int, 1> DataController::getDescDefaultInteger(bool relative, const Ptv::MVXData::Desc::Parameter& description,
                                                  bool* ok)
{
    if (ok)
        *ok = true;
    Vec<int, 1> result;
    if (forcedDefault(relative, description, result))
        return result;
    const boost::any& value = description.defaultValue;
    if (value.empty())
        return {};
    if (const auto* number = boost::any_cast<unsigned int>(&value))
        return Vec<int, 1>(static_cast<int>(*number));
    if (const auto* vector = boost::any_cast<Vec<int, 1>>(&value))
        return *vector;
    refuseDescriptionDefault(description, ok);
    return {};
}

template <typename T>
T DataController::getDescDefaultVector(bool relative, const Ptv::MVXData::Desc::Parameter& description, bool* ok)
{
    if (ok)
        *ok = true;
    T result;
    if (forcedDefault(relative, description, result))
        return result;
    const boost::any& value = description.defaultValue;
    if (value.empty())
        return T{};
    if constexpr (std::is_same_v<T, Vec<float, 3>> || std::is_same_v<T, Vec<float, 4>>) {
        if (const auto* color = boost::any_cast<Color<T>>(&value))
            return color->value;
    }
    if (const T* vector = boost::any_cast<T>(&value))
        return *vector;
    refuseDescriptionDefault(description, ok);
    return T{};
}

#define PTV_DESC_DEFAULT_VECTOR(T) \
    template T DataController::getDescDefaultVector<T>(bool, const Ptv::MVXData::Desc::Parameter&, bool*);
PTV_DESC_DEFAULT_VECTOR(Ptv::Data::Vec2i)
PTV_DESC_DEFAULT_VECTOR(Ptv::Data::Vec3i)
PTV_DESC_DEFAULT_VECTOR(Ptv::Data::Vec4i)
PTV_DESC_DEFAULT_VECTOR(Ptv::Data::Vec1f)
PTV_DESC_DEFAULT_VECTOR(Ptv::Data::Vec2f)
PTV_DESC_DEFAULT_VECTOR(Ptv::Data::Vec3f)
PTV_DESC_DEFAULT_VECTOR(Ptv::Data::Vec4f)
#undef PTV_DESC_DEFAULT_VECTOR

std::string DataController::getDescDefaultString(bool relative, const Ptv::MVXData::Desc::Parameter& description,
                                                 bool* ok)
{
    if (ok)
        *ok = true;
    std::string result;
    if (forcedDefault(relative, description, result))
        return result;
    const boost::any& value = description.defaultValue;
    if (value.empty())
        return {};
    if (const auto* text = boost::any_cast<std::string>(&value))
        return *text;
    refuseDescriptionDefault(description, ok);
    return {};
}

BaseObject* DataController::cloneConstantValue(unsigned int word, const BaseObject* stored)
{
    BaseObject* copy = nullptr;
    if (!stored)
        return copy;
    ParameterValueTypes::with(word, [stored, &copy](auto tag) {
        using Class = typename ClassOf<typename decltype(tag)::type>::type;
        if (const auto* typed = dynamic_cast<const Class*>(stored))
            copy = newConstant(typed->value());
    });
    return copy;
}

template <typename T>
BaseObject* DataController::makeConstantValue(const T& value)
{
    return newConstant(value);
}

template <typename T>
Parameter* DataController::appendConstantParameter(Ptv::Data::ContainerListBase& parameters,
                                                   const std::string& identifier, const T& value)
{
    auto* parameter = new Parameter();
    parameter->name.setValueNoHistory(identifier);
    parameter->paramValue.setNoHistory(newConstant(value));
    parameters.pushBackNoHistory(parameter);
    return parameter;
}

template <typename T>
FuncData* DataController::makeFuncData(const std::string& name, const T& value)
{
    auto* data = new FuncData();
    data->name.setValueNoHistory(name);
    data->constantValue.setNoHistory(newConstant(value));
    return data;
}

#define PTV_CONSTANT_VALUE_BUILDERS(T)                                                                        \
    template BaseObject* DataController::makeConstantValue<T>(const T&);                                     \
    template Parameter* DataController::appendConstantParameter<T>(Ptv::Data::ContainerListBase&,            \
                                                                    const std::string&, const T&);
PTV_CONSTANT_VALUE_BUILDERS(Ptv::Data::Vec1i)
PTV_CONSTANT_VALUE_BUILDERS(Ptv::Data::Vec2i)
PTV_CONSTANT_VALUE_BUILDERS(Ptv::Data::Vec3i)
PTV_CONSTANT_VALUE_BUILDERS(Ptv::Data::Vec4i)
PTV_CONSTANT_VALUE_BUILDERS(Ptv::Data::Vec1f)
PTV_CONSTANT_VALUE_BUILDERS(Ptv::Data::Vec2f)
PTV_CONSTANT_VALUE_BUILDERS(Ptv::Data::Vec3f)
PTV_CONSTANT_VALUE_BUILDERS(Ptv::Data::Vec4f)
PTV_CONSTANT_VALUE_BUILDERS(std::string)
PTV_CONSTANT_VALUE_BUILDERS(bool)
PTV_CONSTANT_VALUE_BUILDERS(unsigned int)
#undef PTV_CONSTANT_VALUE_BUILDERS
template FuncData* DataController::makeFuncData<Ptv::Data::Vec1i>(const std::string&, const Ptv::Data::Vec1i&);
template FuncData* DataController::makeFuncData<std::string>(const std::string&, const std::string&);

} // namespace Ptv::MVXDataControl
