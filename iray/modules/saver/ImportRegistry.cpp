/*
 * Turns the import statements of a parsed module into linked nodes. A build drops the previous
 * tree, parses the root and walks the imports with an explicit stack, asking the resolver what
 * each import text names and the node cache whether that module was already met. Nodes are cached
 * by database name for one build, while resolutions are cached by import text for the registry's
 * lifetime.
 */
#include "iray/modules/saver/ImportRegistry.h"

#include "iray/materials/FunctionDefinition.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialDefinition.h"
#include "iray/materials/MaterialDefinitionMgr.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/Context.h"
#include "iray/types/MDLNames.h"

#include <QPointer>

#include <vector>

namespace Ptv::IRay {

namespace {

// Tries the text as a module first, so '::a::b' can end there, while '::a::b::f' goes on to the
// material and then the function definitions, whose own module is looked up. A definition that is
// found ends the search even if its module is not. The last attempt derives a module name from the
// text itself.
MDLModule::SPtr resolveImportModule(Context* context, const std::string& importModule)
{
    if (!context)
        return {};
    const auto modules = context->getMDLModuleMgr().lock();
    if (!modules)
        return {};
    const std::string name = toMDLDatabaseName(importModule);
    if (auto module = modules->getModule(name))
        return module;
    if (const auto materials = context->getMaterialDefinitionMgr().lock()) {
        if (const auto definition = materials->getMaterialDefinition(name))
            return modules->getModule(toMDLDatabaseName(definition->getModuleName()));
    }
    if (const auto functions = context->getFunctionDefinitionMgr().lock()) {
        std::vector<FunctionDefinition::SPtr> definitions;
        if (functions->appendFunctionDefinitions(definitions, name) && !definitions.empty() && definitions.front())
            return modules->getModule(toMDLDatabaseName(definitions.front()->getModuleName()));
    }
    return modules->getModule(getModuleDatabaseName(name).str());
}

} // namespace

ImportRegistry::ImportRegistry(ImportResolver resolver)
    : m_resolver(std::move(resolver))
{
}

ImportResolver ImportRegistry::contextResolver(Context* context)
{
    // The pass that keeps the resolver may outlive the context.
    return [context = QPointer<Context>(context)](const std::string& importModule) {
        ResolvedImport resolved;
        // A context that is gone gives no module, and both fields then stay empty.
        if (const auto module = resolveImportModule(context, importModule)) {
            resolved.databaseName = module->getDatabaseName();
            module->getModuleFileName(resolved.fileName);
        }
        return resolved;
    };
}

const ResolvedImport& ImportRegistry::resolve(const std::string& importModule)
{
    const auto found = m_resolved.find(importModule);
    if (found != m_resolved.end())
        return found->second;
    ResolvedImport resolved = m_resolver ? m_resolver(importModule) : ResolvedImport();
    // Empty answers are kept too, so a failed import is not asked again. References to
    // unordered_map elements survive later insertions, so callers may hold the result while other
    // imports are resolved.
    return m_resolved.emplace(importModule, std::move(resolved)).first->second;
}

ImportRegistry::~ImportRegistry()
{
    unlinkTree();
}

void ImportRegistry::unlinkTree()
{
    // Modules that import each other hold shared pointers in a circle, which clearing the map
    // alone would not free. Nodes a caller still holds lose their children as well.
    for (auto& [name, module] : m_cache) {
        if (module)
            module->clearChildren();
    }
    m_cache.clear();
}

ImportedMDLModule::SPtr ImportRegistry::buildImportTree(const std::shared_ptr<MDLModuleParser>& parser)
{
    // Runs before the null test, so a call without a parser also discards the previous tree.
    unlinkTree();
    if (!parser)
        return {};
    parser->parse();
    auto root = std::make_shared<ImportedMDLModule>(std::string());
    root->setParser(parser);
    buildChildren(root);
    return root;
}

void ImportRegistry::buildChildren(const ImportedMDLModule::SPtr& node)
{
    // One frame per module whose imports are being resolved, depth first in
    // import order: a chain of imports is followed without a call per level.
    struct Frame
    {
        ImportedMDLModule::SPtr node;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    if (node && node->parser)
        stack.push_back({node, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const auto& imports = frame.node->parser->imports();
        if (frame.next == imports.size()) {
            stack.pop_back();
            continue;
        }
        // The index advances before any descent, so the frame resumes at its next import. If the
        // root imports A and B, and A imports B, then B is read below A and only linked when the
        // root reaches it.
        const ResolvedImport& resolved = resolve(imports[frame.next++]->module);
        const std::string& key = resolved.databaseName;
        ImportedMDLModule::SPtr child;
        bool descend = false;
        const auto cached = m_cache.find(key);
        if (cached != m_cache.end()) {
            child = cached->second;
        } else {
            child = std::make_shared<ImportedMDLModule>(key);
            // Cached before its own imports: a cycle of imports ends here.
            m_cache.emplace(key, child);
            // Imports that resolve to nothing share the one node cached under the empty name. That
            // node, like a module without a source file, stays a leaf without a parser.
            if (!key.empty() && !resolved.fileName.empty()) {
                auto parser = std::make_shared<MDLModuleParser>(resolved.fileName);
                parser->parse();
                child->setParser(parser);
                descend = true;
            }
        }
        // Linking must come before the push, which may reallocate the stack and leave `frame`
        // dangling.
        frame.node->addChild(child);
        if (descend)
            stack.push_back({child, 0});
    }
}

} // namespace Ptv::IRay
