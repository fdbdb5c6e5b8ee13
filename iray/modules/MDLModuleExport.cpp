#include "iray/modules/MDLModule.h"

#include "iray/modules/MDLModuleData.h"
#include "iray/modules/saver/MDLModuleSaver.h"

namespace Ptv::IRay {

bool MDLModule::save(const std::string& path)
{
    if (!d->context)
        return false;
    return exportElement(d->context.data(), path, d->databaseName) == 0;
}

} // namespace Ptv::IRay
