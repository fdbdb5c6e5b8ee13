/*
 * Converts between renderer values and stored operand trees, and holds the walk that pairs the
 * two. `createOperandFromData` builds a tree from a value, while `createIrayDataFromOperand`
 * starts from the default of the stored type and lets `apply` fill it in. `apply` decides which
 * operand meets which part of the value and leaves the action to a visitor, so reading, checking
 * and writing share one set of matching rules. Struct members are paired by name and array items
 * by position. The walks here keep their open work in vectors, so deep nesting does not use up the
 * call stack.
 */
#include "mdldatacontrol/MDLOperandConversions.h"

#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QString>

#include "core/Log.h"
#include "data/ModificationContext.h"
#include "iray/runtime/Context.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLArray.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLStruct.h"
#include "iray/types/RendererTypes.h"
#include "iray/types/TypeMgr.h"
#include "mdldata/MDLAnnotationNames.h"
#include "mdldata/content/MDLOperandArray.h"
#include "mdldata/content/MDLOperandStruct.h"
#include "mdldata/content/MDLOperandValue.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/OperationOnOperand.h"
#include "moduledatacontrol/ValueOperand.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLOperandArray;
using Zel::MDLData::Content::MDLOperandBase;
using Zel::MDLData::Content::MDLOperandList;
using Zel::MDLData::Content::MDLOperandStruct;
using Zel::MDLData::Content::MDLOperandValue;

namespace {

// 1000 milliseconds, for example, gives "rs": 27 times 36 plus 28, with r standing for 27 and s
// for 28.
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
    // Whole names are collected, not stamps, because stamp and index are joined without a
    // separator: stamp "r1" with index 2 and stamp "r" with index 12 both give "r12".
    std::unordered_set<std::string> taken;
    taken.reserve(items.size());
    for (const MDLOperandBase* item : items.items())
        taken.insert(item->name.value());
    for (;; ++milliseconds) {
        const std::string stamp = arrayItemStamp(milliseconds);
        bool free = true;
        // One stamp has to be free for the whole range. For indices 2 and 3 and the stamp "rs", an
        // existing "rs3" is enough to reject it, and the next round tries "rt2" and "rt3".
        for (std::uint64_t index = first; free && index < last; ++index)
            free = taken.count(stamp + std::to_string(index)) == 0;
        if (free)
            return stamp;
    }
}

// Meant for an operand that has just been made and has no parent yet, hence the setters without
// history. The type name stored here is what `getOperandType` later resolves, so an operand of
// data without a type cannot be turned back into a value.
void setOperandHeader(MDLOperandBase& operand, const std::string& name, const Ptv::IRay::Data& data,
                      bool acceptConnection)
{
    operand.name.setValueNoHistory(name);
    operand.type.setValueNoHistory(data.getType() ? data.getType()->getName().str() : std::string());
    operand.metaData.acceptConnection.setValueNoHistory(acceptConnection);
}

/// The text a value operand of the value part stores: the part's own text,
/// else the text of its type's default (empty when that cannot be stored
/// either).
std::string storedPartText(const std::string& name, const Ptv::IRay::Data& data)
{
    if (std::optional<std::string> text = storedDataText(data))
        return std::move(*text);
    // Reached when the part's own text was refused. The default's text passes the same check, so
    // whatever is returned can be stored, at worst as an empty string.
    const Ptv::IRay::Type::SPtr type = data.getType();
    const Ptv::IRay::Data::SPtr fallback = type ? Ptv::IRay::DataFactory(currentIRayContext()).createData(type) : nullptr;
    std::optional<std::string> text = fallback ? storedDataText(*fallback) : std::nullopt;
    Ptv::Core::Log::warning(QString::fromStdString(Zel::MDLData::MDLAnnotationNames::logCategoryMDLData()),
                            QStringLiteral("The value of \"%1\" cannot be stored as it is: the default of its type is "
                                           "stored in its place")
                                .arg(QString::fromStdString(name)));
    return text ? std::move(*text) : std::string();
}

/// Reads the operand tree into a renderer value: array lengths first, then
/// the value texts.
class CreateIrayDataFromOperand : public MDLOperandControllerImpl::OperationOnOperand
{
public:
    // `apply` ignores this result, so a text that the renderer value does not accept does not stop
    // the other operands from being read.
    bool onValue(MDLOperandValue& operand, const Ptv::IRay::Data::SPtr& data) const override
    {
        return data->fromString(operand.value.value());
    }
    void onArray(MDLOperandArray&, const std::shared_ptr<Ptv::IRay::MDLArray>& array,
                 std::uint64_t itemCount) const override
    {
        // The value is brought to the length of the stored list before `apply` fetches its
        // elements; otherwise stored items beyond the default length would find no element and be
        // lost.
        array->resize(itemCount);
    }
};

} // namespace

std::optional<std::string> storedDataText(const Ptv::IRay::Data& data)
{
    std::string text = data.toString();
    if (!Zel::ModuleDataControl::isStorableText(text))
        return std::nullopt;
    return text;
}

bool isStorableData(const Ptv::IRay::Data::SPtr& data)
{
    if (!data)
        return false;
    // The parts still to look at are held on a work list: a value nests as
    // deep as its type.
    std::vector<Ptv::IRay::Data::SPtr> pending{data};
    // The order of the visits does not matter, as one part without a storable text settles the
    // answer. Empty members and elements are skipped, so an empty array counts as storable.
    while (!pending.empty()) {
        const Ptv::IRay::Data::SPtr part = std::move(pending.back());
        pending.pop_back();
        if (const auto structure = std::dynamic_pointer_cast<Ptv::IRay::MDLStruct>(part)) {
            for (const Ptv::IRay::Data::SPtr& member : structure->getMembers()) {
                if (member)
                    pending.push_back(member);
            }
        } else if (const auto array = std::dynamic_pointer_cast<Ptv::IRay::MDLArray>(part)) {
            for (const Ptv::IRay::Data::SPtr& element : array->getElements()) {
                if (element)
                    pending.push_back(element);
            }
        } else if (!storedDataText(*part)) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<MDLOperandBase> createOperandFromData(const std::string& name, const Ptv::IRay::Data::SPtr& data,
                                                      bool acceptConnection)
{
    if (!data)
        return nullptr;
    // One operand per value part, made in the order a depth-first walk
    // meets them; a work list, not the call stack, holds the parts still to
    // make, each with the list its operand goes into: a value nests as
    // deep as its type.
    struct Pending
    {
        std::string name;
        Ptv::IRay::Data::SPtr data;
        // The list inside the parent operand that takes the finished operand; null marks the top
        // one. The parent lives on the heap and changes owner without moving, so the pointer stays
        // valid while the entry waits.
        MDLOperandList* into = nullptr;
    };
    std::unique_ptr<MDLOperandBase> top;
    std::vector<Pending> pending;
    pending.push_back({name, data, nullptr});
    while (!pending.empty()) {
        Pending part = std::move(pending.back());
        pending.pop_back();
        std::unique_ptr<MDLOperandBase> operand;
        // The children, pushed last first so that they are made in order.
        std::vector<Pending> children;
        if (const auto structure = std::dynamic_pointer_cast<Ptv::IRay::MDLStruct>(part.data)) {
            auto made = std::make_unique<MDLOperandStruct>();
            const auto& members = structure->getStructType()->getMembers();
            const Ptv::IRay::DataList& values = structure->getMembers();
            // Values and declared members run in parallel, and `at` throws if there are more
            // values than members. An empty value gets no operand.
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (values[i])
                    children.push_back({members.at(i).name, values[i], &made->members});
            }
            operand = std::move(made);
        } else if (const auto array = std::dynamic_pointer_cast<Ptv::IRay::MDLArray>(part.data)) {
            auto made = std::make_unique<MDLOperandArray>();
            // One stamp for the whole array: the items differ by their index.
            const std::string stamp = arrayItemStamp(QDateTime::currentMSecsSinceEpoch());
            const Ptv::IRay::DataList& elements = array->getElements();
            // The names need no check against existing ones, because the item list is new. A
            // skipped empty element leaves a gap in the numbering: elements 0 and 2 keep their own
            // index in the name.
            for (std::size_t i = 0; i < elements.size(); ++i) {
                if (elements[i])
                    children.push_back({stamp + std::to_string(i), elements[i], &made->items});
            }
            operand = std::move(made);
        } else {
            auto made = std::make_unique<MDLOperandValue>();
            made->value.setValueNoHistory(storedPartText(part.name, *part.data));
            operand = std::move(made);
        }
        setOperandHeader(*operand, part.name, *part.data, part.into == nullptr && acceptConnection);
        // Members a, b, c are pushed as c, b, a. Next a is popped and its own children go on top
        // of b, so a's subtree is complete before b is appended to the parent's list.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(std::move(*child));
        // The parent's list takes ownership through the released pointer. The top operand goes
        // into `top` in the first round, so everything made later hangs below an operand that is
        // already owned.
        if (part.into)
            part.into->pushBackNoHistory(operand.release());
        else
            top = std::move(operand);
    }
    return top;
}

std::string makeArrayItemName(std::uint64_t index)
{
    return arrayItemStamp(QDateTime::currentMSecsSinceEpoch()) + std::to_string(index);
}

std::string makeUniqueArrayItemName(const MDLOperandList& items, std::uint64_t index)
{
    // A range of one index: just the name for `index` has to be free, not the stamp as such.
    return freeArrayItemStamp(items, index, index + 1) + std::to_string(index);
}

Ptv::IRay::Type::SPtr getOperandType(const MDLOperandBase& operand)
{
    Ptv::IRay::Context* context = currentIRayContext();
    // The type manager is held weakly by the context; the locked pointer keeps it alive during the
    // lookup, and a manager that is gone is treated like a missing context.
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
    // The cast drops const because `apply` serves writing visitors too; this visitor changes the
    // renderer value and leaves the operands as they are.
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
    // With 5 items and a count of 3, two items are erased starting at index 3. Equal counts take
    // neither branch and record nothing.
    if (count < current) {
        array.items.eraseRange(context, count, current - count);
    } else if (count > current) {
        const Ptv::IRay::Data::SPtr initial = Ptv::IRay::DataFactory(currentIRayContext()).createData(elementType);
        if (!initial)
            return true;
        // Chosen once, before the first append, for all indices to be added, so the new items
        // share a stamp and clash neither with the old names nor with each other.
        const std::string stamp = freeArrayItemStamp(array.items, current, count);
        for (std::uint64_t index = current; index < count; ++index) {
            // Each round builds a separate tree from the same default, and the array takes
            // ownership of it. Real element values are not written here; the walk that asked for
            // the resize sets them afterwards.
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
    // Without a renderer context the answer is false even when both arguments are the same type
    // object.
    return context && Ptv::IRay::isTypeEquivalent(*context, a, b);
}

namespace MDLOperandControllerImpl {

OperationOnOperand::~OperationOnOperand() = default;

// Returns false when a struct or array operand meets a value of another kind, or when an operand
// is of no known kind. Visitor calls made up to that point stand, so a writing visitor needs a
// check beforehand. The stack holds raw operand pointers: a visitor may resize the array it is
// given, whose items are not queued yet, but must not remove operands elsewhere in the tree.
bool OperationOnOperand::apply(MDLOperandBase& operand, const Ptv::IRay::Data::SPtr& data) const
{
    // Depth first, each operand before what it holds, as deep as the value
    // nests: the pairs still to visit wait on a stack of their own.
    std::vector<std::pair<MDLOperandBase*, Ptv::IRay::Data::SPtr>> pending{{&operand, data}};
    std::vector<std::pair<MDLOperandBase*, Ptv::IRay::Data::SPtr>> children;
    while (!pending.empty()) {
        auto [current, part] = std::move(pending.back());
        pending.pop_back();
        children.clear();
        if (auto* value = dynamic_cast<MDLOperandValue*>(current)) {
            // The result is dropped on purpose of the walk's contract: false from `apply` speaks
            // of shape alone, and a visitor that wants to report a bad value keeps that itself.
            onValue(*value, part);
            continue;
        }
        if (auto* structure = dynamic_cast<MDLOperandStruct*>(current)) {
            const auto structValue = std::dynamic_pointer_cast<Ptv::IRay::MDLStruct>(part);
            if (!structValue)
                return false;
            const auto& structType = structValue->getStructType();
            // Members are looked up by name, so their order may differ. If the value has r and g
            // and the operand has g and x, g is paired with the value's member 1, while x gets a
            // negative index and is passed over, keeping what it stores.
            for (MDLOperandBase* member : structure->members.items()) {
                const Ptv::IRay::Type::SPtr memberType = getOperandType(*member);
                if (!memberType || !structType)
                    continue;
                const std::int32_t index = structType->getMemberIndex(member->name.value());
                if (index < 0)
                    continue;
                const Ptv::IRay::Type::SPtr& declared = structType->getMembers()[std::size_t(index)].type;
                // A member whose stored type name differs from the declared one is skipped too, so
                // a text is not handed to a value of another type; the walk still succeeds.
                if (!declared || declared->getName() != memberType->getName())
                    continue;
                const Ptv::IRay::DataList& values = structValue->getMembers();
                if (std::size_t(index) >= values.size() || !values[std::size_t(index)])
                    continue;
                children.emplace_back(member, values[std::size_t(index)]);
            }
        } else if (auto* array = dynamic_cast<MDLOperandArray*>(current)) {
            const auto arrayValue = std::dynamic_pointer_cast<Ptv::IRay::MDLArray>(part);
            if (!arrayValue)
                return false;
            // The count is the one before any resize. Elements and items are both fetched after
            // this call, because a visitor may change either side: the reader resizes the value,
            // the writer the operand.
            onArray(*array, arrayValue, array->items.size());
            const Ptv::IRay::DataList& elements = arrayValue->getElements();
            std::size_t index = 0;
            for (MDLOperandBase* item : array->items.items()) {
                // Lengths still differ when the visitor resizes nothing, as in the check before a
                // write: of 5 items and 3 elements, the last two items are not visited.
                if (index >= elements.size())
                    break;
                // The index moves on even for an empty element, so later items stay paired with
                // the element at their own position.
                const Ptv::IRay::Data::SPtr& element = elements[index++];
                if (element)
                    children.emplace_back(item, element);
            }
        } else {
            return false;
        }
        // Reversed as in `createOperandFromData`, so the first child is on top of the stack and
        // siblings are visited in stored order.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(std::move(*child));
    }
    return true;
}

} // namespace MDLOperandControllerImpl

} // namespace Zel::MDLDataControl
