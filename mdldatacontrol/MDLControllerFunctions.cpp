/*
 * Shared helpers for MDL controllers: they pick identifiers that clash neither with names in use
 * nor with the renderer's built-in types, run edits nested or as commands of their own, and look
 * up definitions. The naming functions supply the test for a taken name and leave cleaning and
 * numbering to the module identifier code. The renderer is fetched anew on each call, and without
 * it the built-in type test simply rules out nothing.
 */
#include "mdldatacontrol/MDLControllerFunctions.h"

#include <unordered_set>

#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/types/MDLNames.h"
#include "iray/materials/MaterialDefinitionMgr.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/Context.h"
#include "data/CommandDataModification.h"
#include "data/ModificationContext.h"
#include "mdldata/content/InputBridging.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "moduledatacontrol/ModuleIdentifiers.h"

namespace Zel::MDLDataControl {

bool isBuiltinTypeName(const std::string& name)
{
    Ptv::IRay::Context* context = currentIRayContext();
    // Every link from context to module may be missing; each step then yields null and the answer
    // is false.
    const auto modules = context ? context->getMDLModuleMgr().lock() : nullptr;
    const auto builtins = modules ? modules->getBuiltinsModule() : nullptr;
    return builtins && builtins->getType(Ptv::IRay::toMDLDatabaseName(name)) != nullptr;
}

bool isNameTaken(const std::vector<std::string>& used, const QString& candidate)
{
    const std::string name = candidate.toStdString();
    for (const std::string& taken : used) {
        if (taken == name)
            return true;
    }
    // The renderer is asked only once the used names have shown no match.
    return isBuiltinTypeName(name);
}

QString makeUniqueIdentifier(const QString& proposed, const QString& fallback, const std::vector<std::string>& used)
{
    // Hashed once because the test below may run for many candidates. The lambda holds the set by
    // reference, which works as the set outlives the call.
    const std::unordered_set<std::string> taken(used.begin(), used.end());
    return Zel::ModuleDataControl::makeUniqueIdentifier(proposed, fallback, [&taken](const std::string& name) {
        return taken.count(name) != 0 || isBuiltinTypeName(name);
    });
}

QString makeUniqueConstantName(const MDLGraphController* graphController, const QString& proposed)
{
    return Zel::ModuleDataControl::makeUniqueIdentifier(
        proposed, QStringLiteral("constant"),
        [graphController](const std::string& name) {
            // Without a graph controller only built-in type names count as taken, and no suffix
            // hints are passed.
            return (graphController && graphController->isExposedConstantName(name)) || isBuiltinTypeName(name);
        },
        graphController ? graphController->exposedConstantSuffixHints() : nullptr);
}

QString makeInputBridgingId(const Ptv::Data::ContainerList<Zel::MDLData::Content::InputBridging>& bridgings)
{
    // Gathers the identifiers already carried by the list, so that the new one can be chosen apart
    // from them.
    std::vector<std::string> names;
    names.reserve(bridgings.size());
    for (const Zel::MDLData::Content::InputBridging* bridging : bridgings.items())
        names.push_back(bridging->localIdentifier.value());
    return QString::fromStdString(Zel::ModuleDataControl::newParameterIdentifier(names));
}

bool runMDLEdit(const std::function<bool(Ptv::Data::ModificationContext&)>& edit, const QString& undoText)
{
    // Inside a running modification the edit joins it at once, as a nested
    // command: one that answers false is taken back.
    if (Ptv::Data::ModificationContext::current())
        return Ptv::Data::CommandDataModification(edit, undoText).execute();
    return Ptv::MVXDataControl::GraphEdits::run(edit, undoText);
}

Ptv::IRay::Definition::SPtr findDefinition(const std::string& name)
{
    Ptv::IRay::Context* context = currentIRayContext();
    if (!context)
        return nullptr;
    // Functions come first, so a name known to both managers gives the function. A missing
    // function manager does not end the search; materials are still tried.
    if (const auto functions = context->getFunctionDefinitionMgr().lock()) {
        if (Ptv::IRay::Definition::SPtr function = functions->getFunctionDefinitions(name))
            return function;
    }
    const auto materials = context->getMaterialDefinitionMgr().lock();
    return materials ? materials->getMaterialDefinition(name) : nullptr;
}

} // namespace Zel::MDLDataControl
