/*
 * Looks a function definition up by MDL name through the context's definition manager, and yields
 * null when that manager is already gone.
 */
#include "iray/ParameterAttachment.h"

#include "iray/FunctionDefinitionMgr.h"
#include "iray/MDLNames.h"
#include "iray/runtime/Context.h"

namespace Ptv::IRay {

FunctionDefinition::SPtr ParameterAttachment::resolve(Context& context, const std::string& name)
{
    const auto definitions = context.getFunctionDefinitionMgr().lock();
    return definitions ? definitions->getFunctionDefinitions(toMDLDatabaseName(name)) : nullptr;
}

} // namespace Ptv::IRay
