#include "platform/rsdk/src/ModuleLoader.h"

#include "platform/rsdk/src/Factories.h"
#include "platform/rsdk/src/MdlElements.h"
#include "platform/rsdk/src/MdlParser.h"
#include "platform/rsdk/src/ModuleBuilder.h"
#include "platform/rsdk/src/ModuleNames.h"
#include "platform/rsdk/src/StandardModules.h"
#include "platform/rsdk/src/Transaction.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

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
                const std::uintmax_t size = std::filesystem::file_size(candidate, error);
                if (error || size > MaxSourceSize) {
                    report("'" + candidate.string() + "' is too large to import");
                    return false;
                }
                std::ifstream stream(candidate, std::ios::binary);
                text.assign(static_cast<std::size_t>(size), '\0');
                if (!stream.read(text.data(), static_cast<std::streamsize>(size))) {
                    report("'" + candidate.string() + "' cannot be read");
                    return false;
                }
                fileName = std::filesystem::absolute(candidate, error).lexically_normal().string();
                return true;
            }
        }
        report("module '" + mdlName + "' not found in the MDL search paths");
        return false;
    }

    bool loadOne(const std::string& mdlName)
    {
        std::string text;
        std::string fileName;
        if (!findSource(mdlName, text, fileName))
            return false;
        m_inProgress.insert(mdlName);
        const std::string where = fileName.empty() ? mdlName : fileName;
        try {
            const mdl::ParsedModule parsed = mdl::parseModule(text);
            auto module = std::make_shared<ModuleDesc>();
            module->name = "mdl" + mdlName;
            module->mdlName = mdlName;
            module->fileName = fileName;
            module->version = parsed.version;
            module->standard = standardModuleSource(mdlName) != nullptr;
            module->imports.push_back("::<builtins>");
            std::map<std::string, std::shared_ptr<const ModuleDesc>> visible;
            visible["::<builtins>"] = loaded("::<builtins>");
            for (const mdl::Import& entry : parsed.imports) {
                const std::string imported = withLeadingColons(entry.module);
                if (std::find(module->imports.begin(), module->imports.end(), imported) == module->imports.end())
                    module->imports.push_back(imported);
                if (imported == mdlName || m_inProgress.count(imported))
                    continue; // a cycle: the module is still loading
                if (!isModuleName(imported))
                    throw LoadError{entry.line, "'" + imported + "' is not a module name"};
                if (!loaded(imported) && !loadOne(imported))
                    throw LoadError{entry.line, "the import of '" + imported + "' failed"};
                visible[imported] = loaded(imported);
            }
            ModuleBuilder builder(m_transaction, module, std::move(visible), parsed);
            builder.build();
            store(module, builder.extraElements());
        } catch (const mdl::ParseError& error) {
            report(where + ":" + std::to_string(error.line) + ": " + error.message);
            m_inProgress.erase(mdlName);
            return false;
        } catch (const LoadError& error) {
            report(where + ":" + std::to_string(error.line) + ": " + error.message);
            m_inProgress.erase(mdlName);
            return false;
        }
        m_inProgress.erase(mdlName);
        return true;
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
