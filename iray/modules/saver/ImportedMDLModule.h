#pragma once

#include "iray/modules/saver/MDLModuleParser.h"
#include "iray/modules/saver/NameTranslationTable.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Ptv::IRay {

class ImportRegistry;

/// One module in the tree of imports of a module being saved: its database
/// name (empty for the root and for imports that name no loaded module),
/// the modules its import declarations name, its source lines and scanner,
/// and the names its definitions get once embedded.
class ImportedMDLModule
{
public:
    using SPtr = std::shared_ptr<ImportedMDLModule>;

    explicit ImportedMDLModule(std::string moduleName);

    /// Sets the scanner and copies its lines.
    void setParser(std::shared_ptr<MDLModuleParser> moduleParser);
    void addChild(const SPtr& child);
    /// Drops the links to the imported modules (modules that import each
    /// other link to each other: the tree's owner unlinks them when done).
    void clearChildren();
    /// The first child of that name, or empty.
    SPtr findChild(const std::string& childName) const;
    /// Made once: two pairs per definition, the absolute qualified name and
    /// the one without its root, both to the prefixed flat name.
    void buildTranslationTable();
    /// Appends the node's text with the package modules it imports merged
    /// in, each at its first import met depth first, its block nested in
    /// the text of the module importing it; false (nothing added) for a
    /// node without scanner, and false with `failure` (when given) saying
    /// why when a module to merge in has a source file that could not be
    /// read (what was added then is no text to use). The walk keeps its own
    /// stack: a chain of imports costs no call per level.
    bool collectEmbeddedText(std::vector<std::string>& out, std::unordered_set<std::string>& visited,
                             ImportRegistry& registry, const std::string& package, std::string* failure = nullptr);
    /// The collected text of a root, with merged version lines, gathered
    /// imports, unused embedded definitions dropped and the others hidden;
    /// false as `collectEmbeddedText` is (out untouched).
    bool embed(std::vector<std::string>& out, ImportRegistry& registry, const std::string& package,
               std::string* failure = nullptr);

    std::string name;
    std::vector<SPtr> children;
    std::vector<std::string> lines;
    std::shared_ptr<MDLModuleParser> parser;
    std::shared_ptr<NameTranslationTable> translationTable;

private:
    std::shared_ptr<NameTranslationTable> makeTranslationTable() const;

    std::unordered_map<std::string, SPtr> m_childrenByName;
};

/// Whether the name is the package or lies below it.
bool isInPackage(const std::string& name, const std::string& package);
/// The highest version line in place of the first one, the others removed.
std::vector<std::string> mergeVersionStatements(const std::vector<std::string>& lines);
/// The distinct import lines, in order of first appearance, in place of the
/// first import line; the others removed.
std::vector<std::string> gatherImports(const std::vector<std::string>& lines);
/// Drops the definitions that are not the root's own and that no other
/// definition uses (one pass).
std::vector<std::string> dropUnusedDefinitions(const ImportedMDLModule& root, const std::vector<std::string>& lines);
/// Adds "::anno::hidden()" to the functions and materials that are not the
/// root's own.
std::vector<std::string> hideEmbeddedDefinitions(const ImportedMDLModule& root,
                                                 const std::vector<std::string>& lines);

} // namespace Ptv::IRay
