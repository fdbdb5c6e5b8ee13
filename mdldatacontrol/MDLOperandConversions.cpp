#include "mdldatacontrol/MDLOperandConversions.h"

#include <stdexcept>
#include <unordered_set>

#include <QDateTime>
#include <QString>

#include "data/ModificationContext.h"
#include "iray/runtime/Context.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLArray.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLStruct.h"
#include "iray/types/RendererTypes.h"
#include "iray/types/TypeMgr.h"
#include "mdldata/content/MDLOperandArray.h"
#include "mdldata/content/MDLOperandStruct.h"
#include "mdldata/content/MDLOperandValue.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/OperationOnOperand.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLOperandArray;
using Zel::MDLData::Content::MDLOperandBase;
using Zel::MDLData::Content::MDLOperandList;
using Zel::MDLData::Content::MDLOperandStruct;
using Zel::MDLData::Content::MDLOperandValue;

namespace {

std::string arrayItemStamp(qint64 milliseconds)
{
    return QString::number(milliseconds, 36).toStdString();
}

/// A time stamp under which the items `first` to `last - 1` get names that
/// no item of the list has: the current one, else the next free
/// millisecond.
std::string freeArrayItemStamp(const MDLOperandList& items, std::uint64_t first, std::uint64_t last)
{
    qint64 milliseconds = QDateTime::currentMSecsSinceEpoch();
    if (items.empty())
        return arrayItemStamp(milliseconds);
    std::unordered_set<std::string> taken;
    taken.reserve(items.size());
    for (const MDLOperandBase* item : items.items())
        taken.insert(item->name.value());
    for (;; ++milliseconds) {
        const std::string stamp = arrayItemStamp(milliseconds);
        bool free = true;
        for (std::uint64_t index = first; free && index < last; ++index)
            free = taken.count(stamp + std::to_string(index)) == 0;
        if (free)
            return stamp;
    }
}

void setOperandHeader(MDLOperandBase& operand, const std::string& name, const Ptv::IRay::Data& data,
                      bool acceptConnection)
{
    operand.name.setValueNoHistory(name);
    operand.type.setValueNoHistory(data.getType() ? data.getType()->getName().str() : std::string());
    operand.metaData.acceptConnection.setValueNoHistory(acceptConnection);
}

/// Reads the operand tree into a renderer value: array lengths first, then
/// the value texts.
class CreateIrayDataFromOperand : public MDLOperandControllerImpl::OperationOnOperand
{
public:
    bool onValue(MDLOperandValue& operand, const Ptv::IRay::Data::SPtr& data) const override
    {
        return data->fromString(operand.value.value());
    }
    void onArray(MDLOperandArray&, const std::shared_ptr<Ptv::IRay::MDLArray>& array,
                 std::uint64_t itemCount) const override
    {
        array->resize(itemCount);
    }
};

} // namespace

std::unique_ptr<MDLOperandBase> createOperandFromData(const std::string& name, const Ptv::IRay::Data::SPtr& data,
                                                      bool acceptConnection)
{
    if (!data)
        return nullptr;
    if (const auto structure = std::dynamic_pointer_cast<Ptv::IRay::MDLStruct>(data)) {
        auto operand = std::make_unique<MDLOperandStruct>();
        setOperandHeader(*operand, name, *data, acceptConnection);
        const auto& members = structure->getStructType()->getMembers();
        const Ptv::IRay::DataList& values = structure->getMembers();
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (auto member = createOperandFromData(members.at(i).name, values[i], false))
                operand->members.pushBackNoHistory(member.release());
        }
        return operand;
    }
    if (const auto array = std::dynamic_pointer_cast<Ptv::IRay::MDLArray>(data)) {
        auto operand = std::make_unique<MDLOperandArray>();
        setOperandHeader(*operand, name, *data, acceptConnection);
        // One stamp for the whole array: the items differ by their index.
        const std::string stamp = arrayItemStamp(QDateTime::currentMSecsSinceEpoch());
        const Ptv::IRay::DataList& elements = array->getElements();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (auto item = createOperandFromData(stamp + std::to_string(i), elements[i], false))
                operand->items.pushBackNoHistory(item.release());
        }
        return operand;
    }
    auto operand = std::make_unique<MDLOperandValue>();
    setOperandHeader(*operand, name, *data, acceptConnection);
    operand->value.setValueNoHistory(data->toString());
    return operand;
}

std::string makeArrayItemName(std::uint64_t index)
{
    return arrayItemStamp(QDateTime::currentMSecsSinceEpoch()) + std::to_string(index);
}

std::string makeUniqueArrayItemName(const MDLOperandList& items, std::uint64_t index)
{
    return freeArrayItemStamp(items, index, index + 1) + std::to_string(index);
}

Ptv::IRay::Type::SPtr getOperandType(const MDLOperandBase& operand)
{
    Ptv::IRay::Context* context = currentIRayContext();
    const auto types = context ? context->getTypeMgr().lock() : nullptr;
    if (!types)
        return nullptr;
    return types->getType(Ptv::IRay::toMDLDatabaseName(operand.type.value()));
}

Ptv::IRay::Data::SPtr createIrayDataFromOperand(const MDLOperandBase& operand)
{
    const Ptv::IRay::Type::SPtr type = getOperandType(operand);
    if (!type)
        return nullptr;
    const Ptv::IRay::Data::SPtr data = Ptv::IRay::DataFactory(currentIRayContext()).createData(type);
    if (data) {
        // A tree that only partly fits still gives its value.
        CreateIrayDataFromOperand().apply(const_cast<MDLOperandBase&>(operand), data);
    }
    return data;
}

bool resizeOperandArray(MDLOperandArray& array, Ptv::Data::ModificationContext& context, std::uint64_t count,
                        const Ptv::IRay::Type::SPtr& elementType)
{
    const std::uint64_t current = array.items.size();
    if (count < current) {
        array.items.eraseRange(context, count, current - count);
    } else if (count > current) {
        const Ptv::IRay::Data::SPtr initial = Ptv::IRay::DataFactory(currentIRayContext()).createData(elementType);
        if (!initial)
            return true;
        const std::string stamp = freeArrayItemStamp(array.items, current, count);
        for (std::uint64_t index = current; index < count; ++index) {
            if (auto item = createOperandFromData(stamp + std::to_string(index), initial, false))
                array.items.pushBack(context, item.release());
        }
    }
    return true;
}

bool isSameType(const Ptv::IRay::Type::SPtr& a, const Ptv::IRay::Type::SPtr& b)
{
    if (!a || !b)
        return !a && !b;
    Ptv::IRay::Context* context = currentIRayContext();
    return context && Ptv::IRay::isTypeEquivalent(*context, a, b);
}

namespace MDLOperandControllerImpl {

OperationOnOperand::~OperationOnOperand() = default;

bool OperationOnOperand::apply(MDLOperandBase& operand, const Ptv::IRay::Data::SPtr& data) const
{
    if (auto* value = dynamic_cast<MDLOperandValue*>(&operand)) {
        onValue(*value, data);
        return true;
    }
    if (auto* structure = dynamic_cast<MDLOperandStruct*>(&operand)) {
        const auto structValue = std::dynamic_pointer_cast<Ptv::IRay::MDLStruct>(data);
        if (!structValue)
            return false;
        const auto& structType = structValue->getStructType();
        for (MDLOperandBase* member : structure->members.items()) {
            const Ptv::IRay::Type::SPtr memberType = getOperandType(*member);
            if (!memberType || !structType)
                continue;
            const std::int32_t index = structType->getMemberIndex(member->name.value());
            if (index < 0)
                continue;
            const Ptv::IRay::Type::SPtr& declared = structType->getMembers()[std::size_t(index)].type;
            if (!declared || declared->getName() != memberType->getName())
                continue;
            const Ptv::IRay::DataList& values = structValue->getMembers();
            if (std::size_t(index) >= values.size() || !values[std::size_t(index)])
                continue;
            if (!apply(*member, values[std::size_t(index)]))
                return false;
        }
        return true;
    }
    if (auto* array = dynamic_cast<MDLOperandArray*>(&operand)) {
        const auto arrayValue = std::dynamic_pointer_cast<Ptv::IRay::MDLArray>(data);
        if (!arrayValue)
            return false;
        onArray(*array, arrayValue, array->items.size());
        const Ptv::IRay::DataList& elements = arrayValue->getElements();
        std::size_t index = 0;
        for (MDLOperandBase* item : array->items.items()) {
            if (index >= elements.size())
                break;
            const Ptv::IRay::Data::SPtr& element = elements[index++];
            if (element && !apply(*item, element))
                return false;
        }
        return true;
    }
    return false;
}

} // namespace MDLOperandControllerImpl

} // namespace Zel::MDLDataControl
