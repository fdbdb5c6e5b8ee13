/*
 * Keeps a module and a definition alive by shared ownership, while the context is only watched
 * through a QPointer.
 */
#include "iray/modules/saver/MaterialPreset.h"

#include "iray/materials/MaterialDefinition.h"
#include "iray/modules/MDLModule.h"
#include "iray/runtime/Context.h"

namespace Ptv::IRay {

MaterialPreset::MaterialPreset(Context* presetContext, std::shared_ptr<MDLModule> presetModule,
                               std::shared_ptr<MaterialDefinition> definition)
    : context(presetContext), module(std::move(presetModule)), materialDefinition(std::move(definition))
{
}

MaterialPreset::~MaterialPreset()
{
    // The definition goes first, so it is released here before the module.
    materialDefinition.reset();
    module.reset();
}

} // namespace Ptv::IRay
