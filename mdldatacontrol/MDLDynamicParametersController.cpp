/*
 * Replaces or empties the whole argument list of an array constructor node, whose number of
 * parameters is not fixed. Both writers first make sure that the list belongs to an instance whose
 * definition is an array constructor, then change it in one undoable graph edit. Setting no values
 * is handled as clearing.
 */
#include "mdldatacontrol/MDLDynamicParametersController.h"

#include <QCoreApplication>

#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/runtime/Context.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLTypeArray.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandBase.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLOperandConversions.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLOperandList;

namespace {

QString dynamicParametersText(const char* text)
{
    return QCoreApplication::translate("Zel::MDLDataControl::MDLDynamicParametersController", text);
}

} // namespace

MDLDynamicParametersController::MDLDynamicParametersController(const NodeBox& node)
    : MDLParametersController(node)
{
}

MDLDynamicParametersController::~MDLDynamicParametersController() = default;

std::shared_ptr<MDLDynamicParametersController> MDLDynamicParametersController::create(const NodeBox& node)
{
    return std::make_shared<MDLDynamicParametersController>(node);
}

MDLGraphNodeImplementationMDLInstance* MDLDynamicParametersController::arrayConstructorInstance() const
{
    // The instance is found by walking up from the operand list, so a missing list gives null.
    MDLOperandList* list = getOperandList().get();
    auto* instance = list ? Ptv::Data::findParent<MDLGraphNodeImplementationMDLInstance>(list) : nullptr;
    Ptv::IRay::Context* context = currentIRayContext();
    const auto functions = context ? context->getFunctionDefinitionMgr().lock() : nullptr;
    if (!instance || !functions)
        return nullptr;
    // The instance stores an MDL path while definitions are looked up by database name, hence the
    // conversion. The definition is fetched on each call, so without a renderer the answer is null
    // and the writers refuse to change a filled list.
    const auto definition = functions->getFunctionDefinition(Ptv::IRay::toMDLDatabaseName(instance->mdlPath.value()));
    return definition && definition->isArrayConstructor() ? instance : nullptr;
}

bool MDLDynamicParametersController::clear()
{
    MDLOperandList* list = getOperandList().get();
    // Nothing to clear counts as success, before the constructor test and without an undo step,
    // whatever kind of node this is.
    if (!list || list->empty())
        return true;
    MDLGraphNodeImplementationMDLInstance* instance = arrayConstructorInstance();
    if (!instance)
        return false;
    const Ptv::Data::DataPointerBox<MDLOperandList> box(list);
    return Ptv::MVXDataControl::GraphEdits::run(
        [box](Ptv::Data::ModificationContext& context) {
            MDLOperandList* target = box.get();
            if (!target)
                return false;
            target->clear(context);
            return true;
        },
        dynamicParametersText("Clear parameters"));
}

bool MDLDynamicParametersController::setParametersValue(const std::vector<Ptv::IRay::Data::SPtr>& values)
{
    // An empty set of values has no first element to take a type from, so it takes the clearing
    // path, with that path's undo text and result.
    if (values.empty())
        return clear();
    MDLOperandList* list = getOperandList().get();
    if (!list || !arrayConstructorInstance())
        return false;
    const Ptv::IRay::Type::SPtr first = values.front() ? values.front()->getType() : nullptr;
    // The first value sets the element type for all; a value that is itself an array is refused as
    // an element.
    if (!first || std::dynamic_pointer_cast<Ptv::IRay::MDLTypeArray>(first))
        return false;
    for (const Ptv::IRay::Data::SPtr& value : values) {
        // Types are compared by name with the first. For values of types float, float and int the
        // third fails, and nothing has been changed or recorded yet.
        if (!value || !value->getType() || value->getType()->getName() != first->getName())
            return false;
    }
    const Ptv::Data::DataPointerBox<MDLOperandList> box(list);
    return Ptv::MVXDataControl::GraphEdits::run(
        [box, values](Ptv::Data::ModificationContext& context) {
            MDLOperandList* target = box.get();
            if (!target)
                return false;
            // All operands are built before the list is touched. If one cannot be made, the edit
            // returns false with the old arguments still in place, and the unique pointers free
            // those already built.
            std::vector<std::unique_ptr<Zel::MDLData::Content::MDLOperandBase>> arguments;
            arguments.reserve(values.size());
            for (std::size_t i = 0; i < values.size(); ++i) {
                // Names follow the position in the values, starting from index 0, so they need no
                // check against the old items, which are about to go.
                auto argument = createOperandFromData(makeArrayItemName(i), values[i], false);
                if (!argument)
                    return false;
                arguments.push_back(std::move(argument));
            }
            target->clear(context);
            // Ownership of each operand passes to the list, in the order of the values.
            for (auto& argument : arguments)
                target->pushBack(context, argument.release());
            return true;
        },
        dynamicParametersText("Generate array constructor parameters"));
}

} // namespace Zel::MDLDataControl
