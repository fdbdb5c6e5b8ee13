#pragma once

#include <cstdint>

#include "data/ListenerBridge.h"
#include "mdldatacontrol/MDLParameterController.h"

namespace Zel::MDLDataControl {

/// The parameter controller of an array operand: items inserted, moved and
/// removed as undo steps of their own; `signalItemListChanged` after every
/// committed change of the item list (undo and redo included).
class MDLArrayParameterController : public MDLParameterController
{
    Q_OBJECT

public:
    explicit MDLArrayParameterController(const OperandBox& operand);
    ~MDLArrayParameterController() override;

    /// "Add new MDL parameter in array": a default item of the element type
    /// at the index (the count appends), named as a unique array item and
    /// taking links. Null, recording nothing, for an index past the count
    /// or when no default item can be made (no renderer, no array type).
    SPtr insertItem(std::uint32_t index);
    /// "Move MDL parameter in array": both indexes below the item count.
    void moveItem(std::uint32_t from, std::uint32_t to);
    /// "Remove MDL parameter in array": the index below the item count.
    void removeItem(std::uint32_t index);

Q_SIGNALS:
    void signalItemListChanged();

private:
    Ptv::Data::ListenerBridge<7, 152> m_itemsListener;
};

} // namespace Zel::MDLDataControl
