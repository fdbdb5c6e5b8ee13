#pragma once

#include <optional>

#include <QMetaObject>

#include "mdldatacontrol/MDLGraphNodeController.h"

namespace Zel::MDLDataControl {

/// The controller of a "Dot" of an MDL graph, a layout aid that reroutes one
/// link: one input "input", one output "output", no value. Its output has
/// the type of what feeds its input and its input the type that every
/// input it feeds agrees on, so that links see through Dots both ways.
/// Both answers are kept until a link at the Dot or the type on either side
/// changes; a change of either answer is passed on along the chain. A Dot
/// asked again while it answers (a loop of Dots) has no type, and a link
/// that would close such a loop is refused. Questions and changes travel
/// along chains of Dots in loops, not in a call per Dot: a chain as long as
/// the graph costs no stack of its own.
class MDLGraphNodeControllerPassthrough : public MDLGraphNodeController
{
public:
    ~MDLGraphNodeControllerPassthrough() override;

    /// A controller for a node holding a pass-through implementation; null
    /// for any other node.
    static MDLGraphNodeControllerPassthrough* create(const MDLNodeBox& node,
                                                     Zel::ModuleDataControl::ModuleGraphController* graphController);
    /// Whether the live node's implementation is a pass-through.
    static bool isPassthroughNode(const MDLNodeBox& node);

    /// "Dot".
    QString getIdentifier() const override;
    QString getDescription() const override;
    /// The type of the output feeding the input; unknown while nothing
    /// does. Whatever the index.
    OutputTypeRecord getOutputMDLType(int outputIndex) const override;
    /// Any source fits, an untyped one too.
    bool isParameterTypeCompatible(int parameterIndex, const Ptv::IRay::Type::SPtr& type) const override;
    /// The type the typed inputs fed by the output agree on (name and
    /// modifier); none when two differ or none is typed. Whatever the
    /// identifier.
    Ptv::IRay::Type::SPtr getInputMDLType(const std::string& identifier) const override;

    /// The link into the Dot changed, or the type feeding it: the output
    /// type is asked again and, when it changed, passed on downstream.
    void onNodeMessage(const Ptv::Data::DataMessage& message) override;
    /// A link leaving the Dot changed: the input type is asked again and,
    /// when it changed, the node feeding the Dot hears of it.
    void onDownstreamConnectionChanged(const Ptv::Data::DataMessage& message) override;
    void onDownstreamInputTypeChanged() override;

private:
    MDLGraphNodeControllerPassthrough(const MDLNodeBox& node,
                                      Zel::ModuleDataControl::ModuleGraphController* graphController);

    /// Hears the source's output type changes from now on (and no other's).
    void followSource(MDLGraphNodeController* source) const;
    void refreshOutputType(const Ptv::Data::DataMessage& message);
    /// The input type is asked again; the node feeding the Dot is told
    /// when it changed (with the message of the change, when there is one).
    void refreshInputType(const Ptv::Data::DataMessage* message);
    MDLGraphNodeController* sourceNodeController() const;

    mutable std::optional<OutputTypeRecord> m_outputType;
    mutable std::optional<Ptv::IRay::Type::SPtr> m_inputType;
    mutable bool m_askingOutput = false;
    mutable bool m_askingInput = false;
    /// The source whose output type changes the Dot hears of.
    mutable QMetaObject::Connection m_sourceConnection;
};

} // namespace Zel::MDLDataControl
