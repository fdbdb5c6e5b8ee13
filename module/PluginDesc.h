#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "module/IOType.h"
#include "module/Metadata.h"
#include "module/PropertyDesc.h"
#include "module/PropertyDescMapT.h"
#include "module/Signal.h"

namespace Ptv::Module {

class PluginConnectionRules;

/// One kind of node of the module graphs: its identifier, the kind of
/// plug-in instance it stands for, its input and output properties in a
/// fixed order, descriptive metadata and the rules that decide which outputs
/// may feed its inputs. Whoever changes a table announces it through the
/// description's signals (`addInput` and `addOutput` do so).
class PluginDesc
{
public:
    PluginDesc(std::string identifier, std::string pluginKind);
    virtual ~PluginDesc();
    PluginDesc(const PluginDesc&) = delete;
    PluginDesc& operator=(const PluginDesc&) = delete;

    /// Emitted after the set or order of the inputs changed.
    Signal<> inputsChanged;
    /// (old name, new name) of an input that was renamed.
    Signal<const std::string&, const std::string&> inputRenamed;
    Signal<> outputsChanged;
    Signal<const std::string&, const std::string&> outputRenamed;

    const std::string& getIdentifier() const { return m_identifier; }
    const std::string& getPluginKind() const { return m_pluginKind; }

    PropertyDescMapT<PropertyDesc>& getInputs() { return m_inputs; }
    const PropertyDescMapT<PropertyDesc>& getInputs() const { return m_inputs; }
    PropertyDescMapT<PropertyDesc>& getOutputs() { return m_outputs; }
    const PropertyDescMapT<PropertyDesc>& getOutputs() const { return m_outputs; }
    PropertyDescMapT<PropertyDesc>& getProperties(IOType ioType);
    const PropertyDescMapT<PropertyDesc>& getProperties(IOType ioType) const;

    Metadata& getMetadata() { return m_metadata; }
    const Metadata& getMetadata() const { return m_metadata; }
    PluginConnectionRules& getConnectionRules() { return *m_connectionRules; }
    const PluginConnectionRules& getConnectionRules() const { return *m_connectionRules; }

    /// Adds `desc` to the inputs (at `position`, else at the end) and emits
    /// `inputsChanged` when it was added; false when the name is taken.
    bool addInput(std::shared_ptr<PropertyDesc> desc, std::optional<std::uint64_t> position = std::nullopt);
    /// As `addInput`, for the outputs and `outputsChanged`.
    bool addOutput(std::shared_ptr<PropertyDesc> desc, std::optional<std::uint64_t> position = std::nullopt);

private:
    std::string m_identifier;
    std::string m_pluginKind;
    PropertyDescMapT<PropertyDesc> m_inputs;
    PropertyDescMapT<PropertyDesc> m_outputs;
    Metadata m_metadata;
    std::unique_ptr<PluginConnectionRules> m_connectionRules;
};

} // namespace Ptv::Module
