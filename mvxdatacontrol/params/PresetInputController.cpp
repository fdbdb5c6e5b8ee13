/*
 * Reads and writes the fields of one preset input through a boxed pointer that can turn null.
 * Reading maps the class of the stored constant to a C++ type inside a boost::any and joins the
 * spot colour, which is stored beside the value, to three or four floats. Writing goes the other
 * way: the held type selects the storage class, and value and spot colour change within one
 * undoable edit. The setters share one helper that looks up the input when the edit runs. The type
 * number is a separate field that setting a value does not touch.
 */
#include "mvxdatacontrol/params/PresetInputController.h"

#include <functional>

#include <QObject>

#include "data/ModificationContext.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/PresetInput.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/io/ClassTest.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::Color;
using Ptv::Data::Vec;
using Ptv::MVXData::Content::PresetInput;

namespace {

/// The constant value class that stores a value of type T.
template <typename T> struct PresetConstantClass;
// The general template is only declared, so storing a type without an entry here does not compile.
// unsigned int, int and float have none; setValue wraps them in one-component vectors first.
template <> struct PresetConstantClass<bool> { using type = Ptv::MVXData::Content::ConstantValueBool; };
template <> struct PresetConstantClass<std::string> { using type = Ptv::MVXData::Content::ConstantValueString; };
template <> struct PresetConstantClass<Vec<int, 1>> { using type = Ptv::MVXData::Content::ConstantValueInt1; };
template <> struct PresetConstantClass<Vec<int, 2>> { using type = Ptv::MVXData::Content::ConstantValueInt2; };
template <> struct PresetConstantClass<Vec<int, 3>> { using type = Ptv::MVXData::Content::ConstantValueInt3; };
template <> struct PresetConstantClass<Vec<int, 4>> { using type = Ptv::MVXData::Content::ConstantValueInt4; };
template <> struct PresetConstantClass<Vec<float, 1>> { using type = Ptv::MVXData::Content::ConstantValueFloat1; };
template <> struct PresetConstantClass<Vec<float, 2>> { using type = Ptv::MVXData::Content::ConstantValueFloat2; };
template <> struct PresetConstantClass<Vec<float, 3>> { using type = Ptv::MVXData::Content::ConstantValueFloat3; };
template <> struct PresetConstantClass<Vec<float, 4>> { using type = Ptv::MVXData::Content::ConstantValueFloat4; };

const std::string& emptyPresetInputText()
{
    static const std::string empty;
    return empty;
}

// Runs an edit as one undo step with the input resolved, so the callers' lambdas can take a
// reference and need no null test. Box and function are captured by value.
void runPresetInputEdit(const PresetInputController::PresetInputBox& box,
                        const std::function<void(Ptv::Data::ModificationContext&, PresetInput&)>& edit,
                        const QString& undoText)
{
    GraphEdits::run(
        [box, edit](Ptv::Data::ModificationContext& context) {
            PresetInput* input = box.get();
            // With the input gone the edit is not called and the step reports false.
            if (!input)
                return false;
            edit(context, *input);
            return true;
        },
        undoText);
}

// Leaves the any untouched when the class does not match, so that calls for several types can be
// chained with || on the same variable.
template <typename T>
bool readStoredAs(const Ptv::Data::BaseObject* stored, boost::any& value)
{
    if (auto* attribute = ClassTest<Ptv::Data::Attribute<T>>::cast(stored)) {
        value = attribute->value();
        return true;
    }
    return false;
}

} // namespace

PresetInputController::PresetInputController(const PresetInputBox& input)
    : m_input(input)
{
}

PresetInputController::~PresetInputController() = default;

const std::string& PresetInputController::getIdentifier() const
{
    PresetInput* data = m_input.get();
    return data ? data->identifier.value() : emptyPresetInputText();
}

// A result of 0 can mean a stored 0 or an input that is gone; the two cannot be told apart here.
std::uint32_t PresetInputController::getUid() const
{
    PresetInput* data = m_input.get();
    return data ? data->uid.value() : 0;
}

unsigned int PresetInputController::getType() const
{
    PresetInput* data = m_input.get();
    return data ? data->type.value() : 0u;
}

boost::any PresetInputController::getValue() const
{
    PresetInput* data = m_input.get();
    if (!data)
        return {};
    const Ptv::Data::BaseObject* stored = data->paramValue.child();
    if (!stored)
        return {};
    boost::any value;
    // The chain stops at the first class that matches. Three and four floats are left out because
    // their result also depends on the spot colour book, read below.
    if (readStoredAs<bool>(stored, value) || readStoredAs<unsigned int>(stored, value) ||
        readStoredAs<Vec<int, 1>>(stored, value) || readStoredAs<Vec<int, 2>>(stored, value) ||
        readStoredAs<Vec<int, 3>>(stored, value) || readStoredAs<Vec<int, 4>>(stored, value) ||
        readStoredAs<Vec<float, 1>>(stored, value) || readStoredAs<Vec<float, 2>>(stored, value))
        return value;
    // Book id 0 stands for no spot colour. Stored floats 1, 0.5, 0 come back as a Color when the
    // book id is 7, and as a plain Vec<float, 3> when it is 0, even if a spot colour id is still
    // stored.
    const std::uint32_t bookId = data->spotColorInfo.spotColorBookId.value();
    if (auto* rgb = ClassTest<Ptv::Data::Attribute<Vec<float, 3>>>::cast(stored)) {
        if (bookId != 0)
            return Color<Vec<float, 3>>(rgb->value(), bookId, data->spotColorInfo.spotColorId.value());
        return rgb->value();
    }
    if (auto* rgba = ClassTest<Ptv::Data::Attribute<Vec<float, 4>>>::cast(stored)) {
        if (bookId != 0)
            return Color<Vec<float, 4>>(rgba->value(), bookId, data->spotColorInfo.spotColorId.value());
        return rgba->value();
    }
    if (readStoredAs<std::string>(stored, value) || readStoredAs<float>(stored, value))
        return value;
    // A stored class that none of the tests knows reads like a missing value.
    return {};
}

void PresetInputController::setIdentifier(const std::string& identifier)
{
    // A text the package cannot store is refused before any step is made.
    if (!isStorableText(identifier))
        return;
    runPresetInputEdit(
        m_input,
        [identifier](Ptv::Data::ModificationContext& context, PresetInput& input) {
            input.identifier.setValue(context, identifier);
        },
        QObject::tr("Set presetinput identifier"));
}

void PresetInputController::setUid(std::uint32_t uid)
{
    runPresetInputEdit(
        m_input, [uid](Ptv::Data::ModificationContext& context, PresetInput& input) { input.uid.setValue(context, uid); },
        QObject::tr("Set presetinput uid"));
}

void PresetInputController::setType(unsigned int type)
{
    runPresetInputEdit(
        m_input,
        [type](Ptv::Data::ModificationContext& context, PresetInput& input) { input.type.setValue(context, type); },
        QObject::tr("Set presetinput type"));
}

// Writes the value and both spot colour fields in the same edit, so a single undo step covers them
// together.
template <typename T>
void PresetInputController::doSetValue(const T& value, std::uint32_t spotColorBookId, const std::string& spotColorId)
{
    runPresetInputEdit(
        m_input,
        [value, spotColorBookId, spotColorId](Ptv::Data::ModificationContext& context, PresetInput& input) {
            // A constant of the same value type is changed in place. dynamic_cast of a null child
            // gives null, so an input without a value takes the other branch, as does one whose
            // stored type differs.
            if (auto* stored = dynamic_cast<Ptv::Data::Attribute<T>*>(input.paramValue.child())) {
                stored->setValue(context, value);
            } else {
                // The fresh constant gets its value without history because it is not part of the
                // tree yet; the set call that follows, made with the context, is the recorded
                // change.
                auto* constant = new typename PresetConstantClass<T>::type;
                constant->setValueNoHistory(value);
                input.paramValue.set(context, constant);
            }
            // Written only when different, so an edit that leaves the spot colour alone adds no
            // change for it. A plain value arrives with book id 0 and an empty id, which resets
            // both fields.
            if (input.spotColorInfo.spotColorBookId.value() != spotColorBookId)
                input.spotColorInfo.spotColorBookId.setValue(context, spotColorBookId);
            if (input.spotColorInfo.spotColorId.value() != spotColorId)
                input.spotColorInfo.spotColorId.setValue(context, spotColorId);
        },
        QObject::tr("Set presetinput value"));
}

// boost::any_cast matches the exact type and converts nothing: a double or a const char* is
// refused even though a float or a std::string would be taken.
bool PresetInputController::setValue(const boost::any& value)
{
    const std::string none;
    // A text (or a spot colour name) the package cannot store is refused
    // before any step is made.
    if (value.empty() || !isStorableValue(value))
        return false;
    // A colour is split up: its floats go to the constant, its book and id to the input's spot
    // colour fields, where getValue joins them again. An unsigned int is stored as a signed
    // one-component vector, so 5 reads back as Vec<int, 1>(5) and 4294967295 as Vec<int, 1>(-1).
    if (const auto* rgb = boost::any_cast<Color<Vec<float, 3>>>(&value))
        doSetValue(rgb->value, rgb->spotColorBookId, rgb->spotColorId);
    else if (const auto* rgba = boost::any_cast<Color<Vec<float, 4>>>(&value))
        doSetValue(rgba->value, rgba->spotColorBookId, rgba->spotColorId);
    else if (const auto* flag = boost::any_cast<bool>(&value))
        doSetValue(*flag, 0, none);
    else if (const auto* number = boost::any_cast<unsigned int>(&value))
        doSetValue(Vec<int, 1>(int(*number)), 0, none);
    else if (const auto* integer = boost::any_cast<int>(&value))
        doSetValue(Vec<int, 1>(*integer), 0, none);
    else if (const auto* real = boost::any_cast<float>(&value))
        doSetValue(Vec<float, 1>(*real), 0, none);
    else if (const auto* i1 = boost::any_cast<Vec<int, 1>>(&value))
        doSetValue(*i1, 0, none);
    else if (const auto* i2 = boost::any_cast<Vec<int, 2>>(&value))
        doSetValue(*i2, 0, none);
    else if (const auto* i3 = boost::any_cast<Vec<int, 3>>(&value))
        doSetValue(*i3, 0, none);
    else if (const auto* i4 = boost::any_cast<Vec<int, 4>>(&value))
        doSetValue(*i4, 0, none);
    else if (const auto* f1 = boost::any_cast<Vec<float, 1>>(&value))
        doSetValue(*f1, 0, none);
    else if (const auto* f2 = boost::any_cast<Vec<float, 2>>(&value))
        doSetValue(*f2, 0, none);
    else if (const auto* f3 = boost::any_cast<Vec<float, 3>>(&value))
        doSetValue(*f3, 0, none);
    else if (const auto* f4 = boost::any_cast<Vec<float, 4>>(&value))
        doSetValue(*f4, 0, none);
    else if (const auto* text = boost::any_cast<std::string>(&value))
        doSetValue(*text, 0, none);
    else
        return false;
    // Tells that the type was accepted. The outcome of the edit is not passed on, so this is also
    // the answer when the input is already gone.
    return true;
}

} // namespace Ptv::MVXDataControl
