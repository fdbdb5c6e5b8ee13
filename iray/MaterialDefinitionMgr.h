#pragma once

#include "iray/MaterialDefinition.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;

/// The context's finder of material definitions in the loaded modules.
/// Holds nothing but the context; created at start.
class MaterialDefinitionMgr
{
public:
    explicit MaterialDefinitionMgr(Context* context);
    MaterialDefinitionMgr(const MaterialDefinitionMgr&) = delete;
    MaterialDefinitionMgr& operator=(const MaterialDefinitionMgr&) = delete;
    virtual ~MaterialDefinitionMgr() = default;

    /// Empty for an empty name or a name whose module is not loaded.
    MaterialDefinition::SPtr getMaterialDefinition(const std::string& name) const;
    /// Every material definition of that simple name in the loaded modules,
    /// those marked hidden only when asked for.
    std::vector<MaterialDefinition::SPtr> getMaterialDefinitions(const std::string& simpleName,
                                                                 bool includeHidden) const;

    Context* getContext() const;

private:
    QPointer<Context> m_context;
};

} // namespace Ptv::IRay
