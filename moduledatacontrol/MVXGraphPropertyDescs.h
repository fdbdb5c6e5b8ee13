#pragma once

#include <functional>
#include <memory>

#include <boost/signals2/connection.hpp>

namespace Ptv::Module {
class PropertyDesc;
}

namespace Ptv::MVXDataControl {
class EntryInputController;
class OutputController;
class ParameterController;
class TweakInputController;
} // namespace Ptv::MVXDataControl

namespace Zel::ModuleDataControl {

/// Connects a slot to the change signal a property description follows;
/// empty when the element has none to follow.
using WatchedSignal = std::function<boost::signals2::connection(const std::function<void()>& slot)>;

/// The property of a compositing graph's base parameter: "$" and the
/// identifier for the common parameter set (else the identifier), the
/// module types of its type flags, its default value, pin hidden, in the
/// "MVX Graph Base Parameters" group. Nothing to watch.
std::shared_ptr<Ptv::Module::PropertyDesc>
createBaseParameterDesc(const Ptv::MVXDataControl::ParameterController& parameter, WatchedSignal& watched);
/// The property of an input parameter: its identifier, the module types of
/// its flags (an enumeration of its items first for a drop-down), its
/// default value, pin hidden, label, description, in the "MVX Graph Inputs"
/// group (and its own group below it). Watches the input's data.
std::shared_ptr<Ptv::Module::PropertyDesc> createInputParameterDesc(Ptv::MVXDataControl::TweakInputController& input,
                                                                    WatchedSignal& watched);
/// The property of an entry input: its identifier and types, hidden from
/// the properties, with label, description, group and first usage.
/// Watches the input's data.
std::shared_ptr<Ptv::Module::PropertyDesc> createEntryInputDesc(Ptv::MVXDataControl::EntryInputController& input,
                                                                WatchedSignal& watched);
/// The property of a graph output: identifier, types, label, description,
/// group and first usage. Watches the output's data.
std::shared_ptr<Ptv::Module::PropertyDesc> createOutputDesc(Ptv::MVXDataControl::OutputController& output,
                                                            WatchedSignal& watched);

} // namespace Zel::ModuleDataControl
