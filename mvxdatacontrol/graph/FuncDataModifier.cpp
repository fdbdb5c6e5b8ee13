/*
 * Reads and edits the constant value that a function node keeps in its list of function data.
 * Reading and writing both go through findFuncDatum, which picks the datum by the description's
 * identifier, and then through the record type that FuncDataValueRecord assigns to T.
 * setFuncDataValue first compares with what getFuncDataValue reports, then makes one modification
 * that updates the record, replaces it or appends a new datum. Nothing is cached between calls:
 * each one looks the datum up again. The member templates are defined here, so the instantiations
 * at the end decide which value types can be linked.
 */
#include "mvxdatacontrol/graph/FuncDataModifier.h"

#include <type_traits>

#include <QCoreApplication>

#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FuncData.h"
#include "mvxdata/desc/Function.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::FuncData;

namespace {

/// The constant-value record that stores a T.
template <typename T> struct FuncDataValueRecord;
// The primary template has no body, so a T without a line here does not compile. A new value type
// needs its line here as well as an instantiation below.
template <> struct FuncDataValueRecord<bool> { using type = Ptv::MVXData::Content::ConstantValueBool; };
template <> struct FuncDataValueRecord<Ptv::Data::Vec<int, 1>> { using type = Ptv::MVXData::Content::ConstantValueInt1; };
template <> struct FuncDataValueRecord<Ptv::Data::Vec<int, 2>> { using type = Ptv::MVXData::Content::ConstantValueInt2; };
template <> struct FuncDataValueRecord<Ptv::Data::Vec<int, 3>> { using type = Ptv::MVXData::Content::ConstantValueInt3; };
template <> struct FuncDataValueRecord<Ptv::Data::Vec<int, 4>> { using type = Ptv::MVXData::Content::ConstantValueInt4; };
template <> struct FuncDataValueRecord<Ptv::Data::Vec<float, 1>> { using type = Ptv::MVXData::Content::ConstantValueFloat1; };
template <> struct FuncDataValueRecord<Ptv::Data::Vec<float, 2>> { using type = Ptv::MVXData::Content::ConstantValueFloat2; };
template <> struct FuncDataValueRecord<Ptv::Data::Vec<float, 3>> { using type = Ptv::MVXData::Content::ConstantValueFloat3; };
template <> struct FuncDataValueRecord<Ptv::Data::Vec<float, 4>> { using type = Ptv::MVXData::Content::ConstantValueFloat4; };
template <> struct FuncDataValueRecord<std::string> { using type = Ptv::MVXData::Content::ConstantValueString; };

/// The datum named after the function, in a live list; null otherwise.
FuncData* findFuncDatum(Ptv::Data::ContainerListBase* list, const std::string& name)
{
    // A detached list counts as a missing one: reading then gives the default, and nothing is
    // taken as stored.
    if (!list || !list->isAttachedToRoot())
        return nullptr;
    for (Ptv::Data::BaseObject* child : *list) {
        auto* datum = dynamic_cast<FuncData*>(child);
        // Children of other types are passed over, and of several data with the same name the
        // first in list order wins, for reading and writing alike.
        if (datum && datum->name.value() == name)
            return datum;
    }
    return nullptr;
}

/// Equality that decides whether an edit changes anything: float
/// components compare with "not equal", so a NaN always counts as a change.
template <typename T>
bool sameFuncDataValue(const T& a, const T& b)
{
    return a == b;
}

// Compares component by component: (1, NaN) against (1, NaN) stops at the second component and
// counts as different, while 0.0 and -0.0 count as equal and cause no edit.
template <int N>
bool sameFuncDataValueFloat(const Ptv::Data::Vec<float, N>& a, const Ptv::Data::Vec<float, N>& b)
{
    for (int i = 0; i < N; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// These specializations have to stand before the instantiations at the end of the file, which
// would otherwise already have used the general template.
template <> bool sameFuncDataValue(const Ptv::Data::Vec<float, 1>& a, const Ptv::Data::Vec<float, 1>& b) { return sameFuncDataValueFloat(a, b); }
template <> bool sameFuncDataValue(const Ptv::Data::Vec<float, 2>& a, const Ptv::Data::Vec<float, 2>& b) { return sameFuncDataValueFloat(a, b); }
template <> bool sameFuncDataValue(const Ptv::Data::Vec<float, 3>& a, const Ptv::Data::Vec<float, 3>& b) { return sameFuncDataValueFloat(a, b); }
template <> bool sameFuncDataValue(const Ptv::Data::Vec<float, 4>& a, const Ptv::Data::Vec<float, 4>& b) { return sameFuncDataValueFloat(a, b); }

template <typename T>
constexpr bool isIntegerVector()
{
    // A single integer is left out because it needs no enumeration case: its first entry would be
    // 0 anyway.
    return std::is_same_v<T, Ptv::Data::Vec<int, 2>> || std::is_same_v<T, Ptv::Data::Vec<int, 3>> ||
           std::is_same_v<T, Ptv::Data::Vec<int, 4>>;
}

} // namespace

template <typename T>
FuncDataModifier<T>::FuncDataModifier(const FuncDatasBox& funcDatas,
                                      std::shared_ptr<const Ptv::MVXData::Desc::Function> description)
    : m_funcDatas(funcDatas)
    , m_description(std::move(description))
{
}

template <typename T>
FuncDataModifier<T>::~FuncDataModifier() = default;

template <typename T>
T FuncDataModifier<T>::getDefaultValue() const
{
    T value{};
    if constexpr (isIntegerVector<T>()) {
        if (m_description) {
            const auto found = m_description->properties.find("valueInterpretation");
            if (found != m_description->properties.end() && found->second == QLatin1String("enum")) {
                // Each component gets its own index, so a Vec<int, 3> starts as (0, 1, 2) rather
                // than (0, 0, 0).
                for (int i = 0; i < T::size(); ++i)
                    value[i] = i;
            }
        }
    }
    return value;
}

template <typename T>
T FuncDataModifier<T>::getFuncDataValue() const
{
    using Record = typename FuncDataValueRecord<T>::type;
    // Without a description there is no name to look for; the null datum then leads to
    // getDefaultValue, which copes with a null description itself.
    FuncData* datum = m_description ? findFuncDatum(m_funcDatas.get(), m_description->identifier) : nullptr;
    if (!datum)
        return getDefaultValue();
    if constexpr (std::is_same_v<T, Ptv::Data::Vec<int, 1>>) {
        // An integer may also be stored as an unsigned 32-bit value.
        if (auto* wide = datum->constantValue.template childAs<Ptv::MVXData::Content::ConstantValueInt32>())
            return T(int(wide->value()));
        if (auto* record = datum->constantValue.template childAs<Record>())
            return record->value();
        // For a single integer this equals getDefaultValue, which has no enumeration case for it.
        return T{};
    } else {
        // A datum that holds another kind of record reads as the default, just like a missing one.
        auto* record = datum->constantValue.template childAs<Record>();
        return record ? record->value() : getDefaultValue();
    }
}

template <typename T>
bool FuncDataModifier<T>::setFuncDataValue(T value)
{
    using Record = typename FuncDataValueRecord<T>::type;
    // A node that keeps no value yet gets one, even the default.
    const bool stored = m_description && findFuncDatum(m_funcDatas.get(), m_description->identifier);
    // The stored test matters because getFuncDataValue also answers the default for a node without
    // a datum. Setting 0 on such a node must still append one, whereas setting 0 over a stored 0
    // ends here.
    if (stored && sameFuncDataValue(getFuncDataValue(), value))
        return false;
    const QSharedPointer<Ptv::Data::DataModifierAsync> modifier =
        Ptv::Core::ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>();
    // A null description leaves stored false and so gets past the comparison above; it has to be
    // stopped here, before its label and identifier are read.
    if (!modifier || !m_description)
        return false;
    // The label is translated first, in its own context, and then put in place of %1 in the
    // translated history text.
    const QString label = QCoreApplication::translate("Ptv::MVXData::Desc::Functions", m_description->label.c_str());
    const QString text =
        QCoreApplication::translate("Zel::Editor::DataController::FuncDataModifier",
                                    "CHANGE_THE_FUNCDATA_VALUE_%1_HISTORY_DESC")
            .arg(label);
    const FuncDatasBox funcDatas = m_funcDatas;
    const std::string name = m_description->identifier;
    modifier->executeModification(
        [&value, funcDatas, name](Ptv::Data::ModificationContext& context) {
            // The list and the datum are looked up afresh inside the modification, not carried
            // over from the comparison above.
            Ptv::Data::ContainerListBase* list = funcDatas.get();
            // A list that is gone (or detached) has nothing to change.
            if (!list || !list->isAttachedToRoot())
                return true;
            if (FuncData* datum = findFuncDatum(list, name)) {
                if constexpr (std::is_same_v<T, Ptv::Data::Vec<int, 1>>) {
                    if (auto* wide = datum->constantValue.template childAs<Ptv::MVXData::Content::ConstantValueInt32>()) {
                        // Keeps the unsigned record instead of swapping its type. A value of -1 is
                        // stored as 4294967295, and the int conversion in getFuncDataValue turns
                        // it back into -1.
                        wide->setValue(context, unsigned(value[0]));
                        return true;
                    }
                }
                if (auto* record = datum->constantValue.template childAs<Record>()) {
                    record->setValue(context, value);
                    return true;
                }
                // A datum holding another kind of value (or none) gets the
                // value of this node's kind in its place.
                auto* replacement = new Record;
                // The new record is filled before it is attached, so only the set call that puts
                // it in place needs the context.
                replacement->setValueNoHistory(value);
                datum->constantValue.set(context, replacement);
                return true;
            }
            // Reached only when no datum has this name, so appending cannot create a second one.
            // Name and value are both in place before pushBack, so the datum enters the list
            // complete.
            auto* datum = new FuncData;
            datum->name.setValueNoHistory(name);
            auto* record = new Record;
            record->setValueNoHistory(value);
            datum->constantValue.setNoHistory(record);
            list->pushBack(context, datum);
            return true;
        },
        text, QStringLiteral("datacontent"));
    return true;
}

template <typename T>
bool FuncDataModifier<T>::resetToDefault()
{
    // A node without a datum gets one holding the default, so a reset may add data. It answers
    // false when the default is already stored.
    return setFuncDataValue(getDefaultValue());
}

// These types match the extern declarations in the header, which keep other sources from
// instantiating the members themselves. The two lists have to change together.
template class FuncDataModifier<bool>;
template class FuncDataModifier<Ptv::Data::Vec<int, 1>>;
template class FuncDataModifier<Ptv::Data::Vec<int, 2>>;
template class FuncDataModifier<Ptv::Data::Vec<int, 3>>;
template class FuncDataModifier<Ptv::Data::Vec<int, 4>>;
template class FuncDataModifier<Ptv::Data::Vec<float, 1>>;
template class FuncDataModifier<Ptv::Data::Vec<float, 2>>;
template class FuncDataModifier<Ptv::Data::Vec<float, 3>>;
template class FuncDataModifier<Ptv::Data::Vec<float, 4>>;
template class FuncDataModifier<std::string>;

} // namespace Ptv::MVXDataControl
