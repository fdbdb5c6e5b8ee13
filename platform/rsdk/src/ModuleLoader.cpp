#include "platform/rsdk/src/ModuleLoader.h"

#include "platform/rsdk/src/Factories.h"
#include "platform/rsdk/src/MdlElements.h"
#include "platform/rsdk/src/MdlParser.h"
#include "platform/rsdk/src/ModuleBuilder.h"
#include "platform/rsdk/src/ModuleNames.h"
#include "platform/rsdk/src/SdkFiles.h"
#include "platform/rsdk/src/StandardModules.h"
#include "platform/rsdk/src/Transaction.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_set>
#include <vector>

namespace rsdk::impl {

namespace {

/// The largest module source the import reads.
constexpr std::uintmax_t MaxSourceSize = 64u << 20;

/// One import: reads the module's source, loads its imports first, has the
/// `ModuleBuilder` resolve the parsed text and stores what it made.
class Loader
{
public:
    Loader(Transaction& transaction, IMdl_execution_context* context)
        : m_transaction(transaction), m_context(context)
    {
    }

    std::int32_t load(const std::string& mdlName)
    {
        if (!isModuleName(mdlName) && mdlName != "::<builtins>") {
            report("'" + mdlName + "' is not a module name");
            return -1;
        }
        if (loaded(mdlName))
            return 1;
        return loadOne(mdlName) ? 0 : -2;
    }

private:
    std::shared_ptr<const ModuleDesc> loaded(const std::string& mdlName) const
    {
        return moduleDescOfData(m_transaction.find("mdl" + mdlName));
    }

    static std::shared_ptr<const ModuleDesc> moduleDescOfData(const std::shared_ptr<ElementData>& data)
    {
        const auto* module = dynamic_cast<const ModuleElement*>(data.get());
        return module ? module->desc() : nullptr;
    }

    void report(const std::string& text)
    {
        addContextMessage(m_context, 4, Message_severity::Error, text.c_str());
    }

    /// The source text and file of a module; false when none is found.
    bool findSource(const std::string& mdlName, std::string& text, std::string& fileName)
    {
        if (const char* shipped = standardModuleSource(mdlName)) {
            text = shipped;
            return true;
        }
        const std::string relative = mdlName.substr(2);
        std::string path;
        for (std::size_t at = 0; at < relative.size(); ++at) {
            if (relative.compare(at, 2, "::") == 0) {
                path += '/';
                ++at;
            } else {
                path += relative[at];
            }
        }
        std::error_code error;
        for (const std::string& root : m_transaction.storeRecord()->state()->mdlPathsCopy()) {
            for (const char* extension : {".mdl", ".mdr", ".MDL", ".MDR"}) {
                const std::filesystem::path candidate = std::filesystem::path(root) / (path + extension);
                if (!std::filesystem::is_regular_file(candidate, error))
                    continue;
                // The opened file is checked again: the path may have been
                // replaced by a FIFO or a device meanwhile.
                std::string reason;
                if (!readSdkFile(candidate.string(), MaxSourceSize, text, reason)) {
                    report(reason);
                    return false;
                }
                fileName = std::filesystem::absolute(candidate, error).lexically_normal().string();
                return true;
            }
        }
        report("module '" + mdlName + "' not found in the MDL search paths");
        return false;
    }

    /// A module being loaded: its parsed text, what it is resolved into and
    /// the next of its imports to see to.
    struct Loading
    {
        std::string mdlName;
        std::string where;
        mdl::ParsedModule parsed;
        std::shared_ptr<ModuleDesc> module;
        std::unordered_set<std::string> imports;
        std::map<std::string, std::shared_ptr<const ModuleDesc>> visible;
        std::size_t nextImport = 0;
    };

    /// Finds and parses the module and puts it on the stack; false, with
    /// the message reported, when it cannot be read or parsed.
    bool begin(const std::string& mdlName, std::vector<Loading>& stack)
    {
        std::string text;
        std::string fileName;
        if (!findSource(mdlName, text, fileName))
            return false;
        Loading loading;
        loading.mdlName = mdlName;
        loading.where = fileName.empty() ? mdlName : fileName;
        try {
            loading.parsed = mdl::parseModule(std::move(text));
        } catch (const mdl::ParseError& error) {
            report(loading.where + ":" + std::to_string(error.line) + ": " + error.message);
            return false;
        }
        auto module = std::make_shared<ModuleDesc>();
        module->name = "mdl" + mdlName;
        module->mdlName = mdlName;
        module->fileName = fileName;
        module->version = loading.parsed.version;
        module->standard = standardModuleSource(mdlName) != nullptr;
        module->imports.push_back("::<builtins>");
        loading.imports.insert("::<builtins>");
        loading.visible["::<builtins>"] = loaded("::<builtins>");
        loading.module = std::move(module);
        m_inProgress.insert(mdlName);
        stack.push_back(std::move(loading));
        return true;
    }

    /// Loads the module, its imports first. The modules in progress are
    /// kept on an explicit stack rather than the program's: a chain of
    /// imports is as deep as the files make it. A module that imports one
    /// still loading (a cycle) goes on without it.
    bool loadOne(const std::string& mdlName)
    {
        std::vector<Loading> stack;
        if (!begin(mdlName, stack))
            return false;
        // Set when the import the top module waits for failed: the top fails
        // at the line of that import, and so on down the stack.
        bool importFailed = false;
        while (!stack.empty()) {
            Loading& top = stack.back();
            try {
                if (importFailed) {
                    const mdl::Import& entry = top.parsed.imports[top.nextImport];
                    throw LoadError{entry.line,
                                    "the import of '" + withLeadingColons(entry.module) + "' failed"};
                }
                if (top.nextImport < top.parsed.imports.size()) {
                    const mdl::Import& entry = top.parsed.imports[top.nextImport];
                    const std::string imported = withLeadingColons(entry.module);
                    if (top.imports.insert(imported).second)
                        top.module->imports.push_back(imported);
                    if (imported == top.mdlName || m_inProgress.count(imported)) {
                        ++top.nextImport; // a cycle: the module is still loading
                        continue;
                    }
                    if (!isModuleName(imported))
                        throw LoadError{entry.line, "'" + imported + "' is not a module name"};
                    if (const auto desc = loaded(imported)) {
                        top.visible[imported] = desc;
                        ++top.nextImport;
                        continue;
                    }
                    // The import loads first; this module comes back to the
                    // same import once it has.
                    importFailed = !begin(imported, stack); // invalidates `top`
                    continue;
                }
                ModuleBuilder builder(m_transaction, top.module, std::move(top.visible), top.parsed);
                builder.build();
                store(top.module, builder.extraElements());
            } catch (const mdl::ParseError& error) {
                report(top.where + ":" + std::to_string(error.line) + ": " + error.message);
                importFailed = true;
            } catch (const LoadError& error) {
                report(top.where + ":" + std::to_string(error.line) + ": " + error.message);
                importFailed = true;
            }
            m_inProgress.erase(top.mdlName);
            stack.pop_back();
        }
        return !importFailed;
    }

    void storeElement(const std::string& name, const std::shared_ptr<ElementData>& data)
    {
        Handle<IInterface> view(data->makeView(data, std::string(), true));
        m_transaction.store(view.get(), name.c_str(), LOCAL_SCOPE);
    }

    void store(const std::shared_ptr<ModuleDesc>& module,
               const std::vector<std::pair<std::string, std::shared_ptr<ElementData>>>& extra)
    {
        const std::shared_ptr<Store>& database = m_transaction.storeRecord();
        for (const auto& [type, exported] : module->types) {
            if (!predefinedBySymbol(type->symbol))
                database->registerType(type);
        }
        for (const auto& [name, element] : extra)
            storeElement(name, element);
        for (const auto& definition : module->functions)
            storeElement(definition->name, std::make_shared<DefinitionElement>(definition));
        for (const auto& definition : module->materials)
            storeElement(definition->name, std::make_shared<DefinitionElement>(definition));
        storeElement(module->name, std::make_shared<ModuleElement>(module));
    }

    Transaction& m_transaction;
    IMdl_execution_context* m_context;
    std::set<std::string> m_inProgress;
};

} // namespace

std::int32_t loadModule(Transaction& transaction, const std::string& mdlName, IMdl_execution_context* context)
{
    return Loader(transaction, context).load(mdlName);
}

} // namespace rsdk::impl
