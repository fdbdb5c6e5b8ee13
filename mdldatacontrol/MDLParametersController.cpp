/*
 * Mirrors the operand list of a node as a list of parameter controllers. The constructor picks the
 * list by the kind of implementation, fills the controllers from it and, for arguments, registers
 * a listener. Later messages are replayed on the controllers as inserts, removals and moves, so
 * position i keeps matching operand i. Lookups by name go through an index that must be told
 * whenever the order or the contents change.
 */
#include "mdldatacontrol/MDLParametersController.h"

#include "data/ChildChangeReplay.h"
#include "data/DataMessage.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldatacontrol/MDLParameterController.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLOperandBase;
using Zel::MDLData::Content::MDLOperandList;

MDLParametersController::MDLParametersController(const NodeBox& node)
{
    Zel::MDLData::Content::MDLGraphNode* data = node.get();
    Ptv::Data::BaseObject* implementation = data ? data->implementation.child() : nullptr;
    MDLOperandList* list = nullptr;
    if (auto* constant = dynamic_cast<Zel::MDLData::Content::MDLGraphNodeImplementationConstant*>(implementation)) {
        list = &constant->operands;
    } else if (auto* instance =
                   dynamic_cast<Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance*>(implementation)) {
        list = &instance->operands;
    } else if (auto* graphInstance =
                   dynamic_cast<Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance*>(implementation)) {
        list = &graphInstance->operands;
    }
    // A node without data or of another kind ends here with no parameters, an empty list box and
    // no listener.
    if (!list)
        return;
    m_list = Ptv::Data::DataPointerBox<MDLOperandList>(list);
    // A constant's value is read once; arguments are followed.
    if (!dynamic_cast<Zel::MDLData::Content::MDLGraphNodeImplementationConstant*>(implementation)) {
        // The bridge gets its receiver before the list learns of the bridge, so no message can
        // arrive without a target.
        m_listener.connect(this, &MDLParametersController::onDataMessage);
        list->addListener(m_listener);
    }
    m_parameters.reserve(qsizetype(list->size()));
    // The current size is the insert position, so this appends in list order.
    for (MDLOperandBase* operand : list->items())
        add(std::size_t(m_parameters.size()), operand);
}

MDLParametersController::~MDLParametersController() = default;

std::shared_ptr<MDLParametersController> MDLParametersController::create(const NodeBox& node)
{
    return std::make_shared<MDLParametersController>(node);
}

std::shared_ptr<MDLParameterController> MDLParametersController::getParameter(const std::string& name) const
{
    return m_names.find(m_parameters, name);
}

void MDLParametersController::add(std::size_t position, MDLOperandBase* operand)
{
    auto parameter = MDLParameterController::create(MDLParameterController::OperandBox(operand));
    // The index must see the parameter before the next line moves the pointer away and leaves it
    // empty.
    m_names.follow(*parameter);
    m_parameters.insert(qsizetype(position), std::move(parameter));
}

void MDLParametersController::onDataMessage(const Ptv::Data::DataMessage& message)
{
    MDLOperandList* list = m_list.get();
    if (list && message.object.get() == list) {
        Ptv::Data::ChildChangeReplay::ChildCursor operands(*list);
        Ptv::Data::ChildChangeReplay::Steps steps;
        // The steps edit the list in place instead of rebuilding it, so controllers of operands
        // that stay survive, and code holding them keeps a valid one. Here at is the place among
        // the controllers and content the place the cursor reads the operand from.
        steps.insert = [this, &operands](std::size_t at, std::size_t content) {
            add(at, dynamic_cast<MDLOperandBase*>(operands.at(content)));
        };
        steps.remove = [this](std::size_t at) { m_parameters.removeAt(qsizetype(at)); };
        steps.move = [this](std::size_t from, std::size_t to) { m_parameters.move(qsizetype(from), qsizetype(to)); };
        Ptv::Data::ChildChangeReplay::replay(message.changes, steps);
        // Positions may have shifted, so the index must not answer from what it gathered before
        // the replay.
        m_names.invalidate();
    }
    // Sent for messages about other objects too, in which case the controllers were left alone.
    Q_EMIT signalItemListChanged();
}

} // namespace Zel::MDLDataControl
