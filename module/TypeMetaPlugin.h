#pragma once

#include <memory>

#include "module/TypeMeta.h"

namespace Ptv::Module {

/// Metadata of a plug-in type: the plug-in description it stands for. Two
/// plug-in types are equal when their descriptions share the plug-in kind.
class Type::TypeMetaPlugin : public Type::Meta
{
public:
    explicit TypeMetaPlugin(std::shared_ptr<PluginDesc> desc);

    const std::shared_ptr<PluginDesc>& getPluginDesc() const { return m_desc; }

    bool equals(const Meta& other) const override;
    std::string getName() const override;
    std::string getElementTypeName() const override;
    std::uint64_t getDimensionCount() const override;
    std::uint64_t getDimension(std::uint64_t index) const override;

private:
    std::shared_ptr<PluginDesc> m_desc;
};

} // namespace Ptv::Module
