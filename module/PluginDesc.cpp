#include "module/PluginDesc.h"

#include "module/PluginConnectionRules.h"

namespace Ptv::Module {

PluginDesc::PluginDesc(std::string identifier, std::string pluginKind)
    : m_identifier(std::move(identifier))
    , m_pluginKind(std::move(pluginKind))
    , m_connectionRules(std::make_unique<PluginConnectionRules>(*this))
{
}

PluginDesc::~PluginDesc() = default;

PropertyDescMapT<PropertyDesc>& PluginDesc::getProperties(IOType ioType)
{
    return ioType == IOTypeOutput ? m_outputs : m_inputs;
}

const PropertyDescMapT<PropertyDesc>& PluginDesc::getProperties(IOType ioType) const
{
    return ioType == IOTypeOutput ? m_outputs : m_inputs;
}

bool PluginDesc::addInput(std::shared_ptr<PropertyDesc> desc, std::optional<std::uint64_t> position)
{
    if (!m_inputs.add(std::move(desc), position))
        return false;
    inputsChanged.emit();
    return true;
}

bool PluginDesc::addOutput(std::shared_ptr<PropertyDesc> desc, std::optional<std::uint64_t> position)
{
    if (!m_outputs.add(std::move(desc), position))
        return false;
    outputsChanged.emit();
    return true;
}

} // namespace Ptv::Module
