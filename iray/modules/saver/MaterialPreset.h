#pragma once

#include <QPointer>

#include <memory>

namespace Ptv::IRay {

class Context;
class MDLModule;
class MaterialDefinition;

/// A preset material of a module made from existing instances: it keeps
/// the module and the preset's definition alive.
class MaterialPreset
{
public:
    using SPtr = std::shared_ptr<MaterialPreset>;

    MaterialPreset(Context* context, std::shared_ptr<MDLModule> module,
                   std::shared_ptr<MaterialDefinition> materialDefinition);
    MaterialPreset(const MaterialPreset&) = delete;
    MaterialPreset& operator=(const MaterialPreset&) = delete;
    /// Releases the definition, then the module.
    ~MaterialPreset();

    QPointer<Context> context;
    std::shared_ptr<MDLModule> module;
    std::shared_ptr<MaterialDefinition> materialDefinition;
};

} // namespace Ptv::IRay
