#pragma once

#include "iray/modules/saver/ImportedMDLModule.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Ptv::IRay {

class Context;

/// What an import declaration names: the module's database name (empty
/// when no module was found) and its source file (empty when none).
struct ResolvedImport
{
    std::string databaseName;
    std::string fileName;
};

/// Resolves the module text of an import ('::a::b' or '::a::b::f').
using ImportResolver = std::function<ResolvedImport(const std::string& importModule)>;

/// Builds the import tree of a module text once per embedding: every module
/// is one node, whatever the number of modules that import it.
class ImportRegistry
{
public:
    explicit ImportRegistry(ImportResolver resolver);
    /// Unlinks the modules of the last tree, so that modules importing each
    /// other are freed.
    ~ImportRegistry();
    ImportRegistry(const ImportRegistry&) = delete;
    ImportRegistry& operator=(const ImportRegistry&) = delete;

    /// Resolution through the context's module and definition managers.
    static ImportResolver contextResolver(Context* context);

    /// Parses the text and builds the tree below its root. The tree holds
    /// while the registry lives and until the next build.
    ImportedMDLModule::SPtr buildImportTree(const std::shared_ptr<MDLModuleParser>& parser);
    /// Links the node to the modules it imports and those to theirs, depth
    /// first in import order, each module read once.
    void buildChildren(const ImportedMDLModule::SPtr& node);
    /// The resolution of an import's module text, asked once per text.
    const ResolvedImport& resolve(const std::string& importModule);

private:
    void unlinkTree();

    ImportResolver m_resolver;
    std::unordered_map<std::string, ImportedMDLModule::SPtr> m_cache;
    std::unordered_map<std::string, ResolvedImport> m_resolved;
};

} // namespace Ptv::IRay
