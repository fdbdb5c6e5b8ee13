/*
 * Looks a function up by name through the context's definition manager, locked for the length of
 * the call; an expired manager gives null.
 */
#include "iray/materials/ParameterAttachment.h"

#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/runtime/Context.h"
#include "iray/types/MDLNames.h"

namespace Ptv::IRay {

FunctionDefinition::SPtr ParameterAttachment::resolve(Context& context, const std::string& name)
{
    const auto definitions = context.getFunctionDefinitionMgr().lock();
    return definitions ? definitions->getFunctionDefinitions(toMDLDatabaseName(name)) : nullptr;
}

} // namespace Ptv::IRay
