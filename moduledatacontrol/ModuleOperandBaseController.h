#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mdldata/content/MDLOperandBase.h"

namespace Ptv::Core {
class CommandGroupBlock;
}

namespace Zel::ModuleDataControl {

class ModuleNodeController;

/// The editing front of one operand of a module node: its change messages
/// as Qt signals, its name and flags as undoable edits, its members or
/// items, and the operand and node that hold it.
class ModuleOperandBaseController : public QObject
{
    Q_OBJECT

public:
    using OperandBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLOperandBase>;

    /// The operand must be alive.
    explicit ModuleOperandBaseController(const OperandBox& operand);
    ~ModuleOperandBaseController() override;

    const OperandBox& getOperand() const { return m_operand; }
    const std::string& getName() const;
    bool getAcceptConnection() const;
    bool getIsDefaultValue() const;
    /// Members of a structure or items of an array; 0 for other operands.
    std::size_t getItemCount() const;
    /// Null for other operands and for an index past the end.
    OperandBox getItem(std::size_t index) const;
    std::vector<OperandBox> getItems() const;
    /// The structure or array holding this operand; null otherwise.
    OperandBox getParentOperand() const;
    /// The controller of the node holding the operand; null when none.
    ModuleNodeController* getNodeController() const;

    /// "Set Constant Node Name"; a name that XML cannot hold is refused
    /// (nothing changes).
    void setName(const std::string& name);
    /// "Set Accept Connection" / "Reset Accept Connection"; refusing cuts the
    /// links ending on the node's input of the operand's name in the same
    /// undo step, unless a listener of the change ended this controller.
    void setAcceptConnection(bool accept);
    /// "Set Is Default Value" / "Reset Is Default Value".
    void setIsDefaultValue(bool isDefault);

    static Zel::MDLData::Content::MDLOperandMetaData* getOperandMetaData(const OperandBox& operand);

Q_SIGNALS:
    void signalValueChanged();
    void signalNameChanged();
    void signalTypeChanged();
    void signalAcceptConnectionChanged();
    void signalIsDefaultValueChanged(bool isDefaultValue);

private:
    /// Opens a group of the text and sets the accept-connection (else the
    /// is-default-value) flag in it; null, with no group, when nothing is
    /// to be done. The caller ends the group; it closes also when a
    /// listener of the change throws.
    std::unique_ptr<Ptv::Core::CommandGroupBlock> beginFlagEdit(bool acceptConnection, bool value,
                                                                           const QString& text);

    OperandBox m_operand;
    Ptv::Data::ListenerBridge<5, 3> m_valueListener;
    Ptv::Data::ListenerBridge<5, 3> m_nameListener;
    Ptv::Data::ListenerBridge<5, 3> m_typeListener;
    Ptv::Data::ListenerBridge<5, 3> m_acceptConnectionListener;
    Ptv::Data::ListenerBridge<5, 3> m_isDefaultValueListener;
};

} // namespace Zel::ModuleDataControl
