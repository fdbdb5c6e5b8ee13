/*
 * Mirrors a node's parameter list as a row of controllers, one per operand and at the same
 * positions. The constructor fills the row and attaches a listener; from then on each change
 * message of the list is replayed on the row step by step, so controllers of untouched operands
 * survive. A name index over the same row answers lookups by name and is invalidated after a
 * replay.
 */
#include "moduledatacontrol/ModuleParametersController.h"

#include "data/ChildChangeReplay.h"
#include "data/DataMessage.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "moduledatacontrol/ModuleParameterController.h"

namespace Zel::ModuleDataControl {

using Zel::MDLData::Content::MDLOperandBase;
using Zel::MDLData::Content::MDLOperandList;

namespace {

/// The parameter list of the node's implementation; null when it has none.
MDLOperandList* parameterListOf(Zel::MDLData::Content::MDLGraphNode* node)
{
    // A node without an implementation, or with one of another kind than the three below, gives
    // null and so ends up with no parameters.
    if (!node)
        return nullptr;
    if (auto* constant = node->implementation.childAs<Zel::MDLData::Content::MDLGraphNodeImplementationConstant>())
        return &constant->operands;
    if (auto* instance = node->implementation.childAs<Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance>())
        return &instance->operands;
    if (auto* graphInstance =
            node->implementation.childAs<Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance>())
        return &graphInstance->operands;
    return nullptr;
}

} // namespace

ModuleParametersController::ModuleParametersController(const NodeBox& node)
    : m_list(parameterListOf(node.get()))
{
    MDLOperandList* list = m_list.get();
    // Returning here leaves the row empty and no listener attached, so a list that joins the live
    // tree later is not picked up by this controller.
    if (!list || !list->isAttachedToRoot())
        return;
    m_listener.connect(this, &ModuleParametersController::onItemListChanged);
    list->addListener(m_listener);
    // The current size as the position means appending, which keeps list order.
    for (MDLOperandBase* operand : list->items())
        add(m_controllers.size(), operand);
}

ModuleParametersController::~ModuleParametersController() = default;

std::shared_ptr<ModuleParametersController> ModuleParametersController::create(const NodeBox& node)
{
    return std::make_shared<ModuleParametersController>(node);
}

std::shared_ptr<ModuleParameterController> ModuleParametersController::getParameterController(int position) const
{
    // The negative test must precede the cast, which would turn -1 into a huge unsigned number.
    if (position < 0 || std::size_t(position) >= m_controllers.size())
        return {};
    return m_controllers[std::size_t(position)];
}

std::shared_ptr<ModuleParameterController>
ModuleParametersController::getParameterController(const std::string& name) const
{
    return m_names.find(m_controllers, name);
}

void ModuleParametersController::add(std::size_t position, MDLOperandBase* operand)
{
    auto controller = ModuleParameterController::create(ModuleParameterController::OperandBox(operand));
    // The name index gets the controller before the next line moves the pointer away.
    m_names.follow(*controller);
    m_controllers.insert(m_controllers.begin() + std::ptrdiff_t(position), std::move(controller));
}

void ModuleParametersController::onItemListChanged(const Ptv::Data::DataMessage& message)
{
    MDLOperandList* list = m_list.get();
    // A message about another object leaves the row as it is, but the signal below is still sent.
    if (list && message.object.get() == list) {
        Ptv::Data::ChildChangeReplay::ChildCursor children(*list);
        Ptv::Data::ChildChangeReplay::Steps steps;
        // The two indexes differ in meaning: the first is the place in the row as replayed so far,
        // the second picks the operand from the list's children.
        steps.insert = [this, &children](std::size_t at, std::size_t content) {
            add(at, dynamic_cast<MDLOperandBase*>(children.at(content)));
        };
        steps.remove = [this](std::size_t at) {
            if (at < m_controllers.size())
                m_controllers.erase(m_controllers.begin() + std::ptrdiff_t(at));
        };
        steps.move = [this](std::size_t from, std::size_t to) {
            if (from >= m_controllers.size() || to >= m_controllers.size())
                return;
            // The target counts after the removal. Moving 0 to 2 in A, B, C first leaves B, C and
            // then inserts at 2, giving B, C, A. Since the target was checked against the full
            // size, it is at most the end of the shortened row.
            auto controller = std::move(m_controllers[from]);
            m_controllers.erase(m_controllers.begin() + std::ptrdiff_t(from));
            m_controllers.insert(m_controllers.begin() + std::ptrdiff_t(to), std::move(controller));
        };
        Ptv::Data::ChildChangeReplay::replay(message.changes, steps);
        // Positions may have shifted, so the index is dropped before the signal goes out;
        // receivers then see the updated row and names.
        m_names.invalidate();
    }
    Q_EMIT signalItemListChanged();
}

} // namespace Zel::ModuleDataControl
