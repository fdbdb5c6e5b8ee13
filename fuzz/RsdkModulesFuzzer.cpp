// Fuzz target of the renderer SDK stand-in's import of MDL module files, a
// module found on a search path being outside input. The input is one or
// more module texts: the first is the module "::fz::root", each line
// "//@ name" starts the module "::fz::name"; each is written below a search
// path and the root is loaded in a transaction, which is then aborted.
// What loads is walked: its functions and materials with their parameter
// types, defaults and annotations, and a call of each with its defaults.
// A failure must say why; nothing may crash, hang or take unbounded memory.
// A module is a file: a name whose file the folder cannot hold (longer than
// a file name may be) names no module the stand-in can meet, and its line
// stays text of the module before.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/rsdk/Configuration.h"
#include "platform/rsdk/Database.h"
#include "platform/rsdk/Expressions.h"
#include "platform/rsdk/ImportExport.h"
#include "platform/rsdk/Mdl.h"
#include "platform/rsdk/Neuray.h"
#include "platform/rsdk/Types.h"
#include "platform/rsdk/Values.h"

extern "C" rsdk::IInterface* mi_factory(rsdk::Iid id);

namespace {

struct RsdkFuzzContext
{
    rsdk::Handle<rsdk::INeuray> neuray;
    rsdk::Handle<rsdk::IDatabase> database;
    rsdk::Handle<rsdk::IMdl_factory> factory;
    rsdk::Handle<rsdk::IMdl_impexp_api> impexp;
    std::filesystem::path folder;
    /// The longest file name the folder holds, in bytes.
    std::size_t longestFileName = 255;
};

RsdkFuzzContext* rsdkFuzz = nullptr;

template <class T>
rsdk::Handle<T> rsdkComponent()
{
    return rsdk::Handle<rsdk::IInterface>(rsdkFuzz->neuray->get_api_component(T::IID)).template as<T>();
}

template <class T>
rsdk::Handle<const T> rsdkElement(rsdk::ITransaction* transaction, const std::string& name)
{
    return rsdk::Handle<const rsdk::IInterface>(transaction->access(name.c_str())).template as<const T>();
}

/// Walks a definition and makes a call of it with its defaults.
template <class Definition>
std::size_t rsdkWalkDefinition(const Definition& definition)
{
    std::size_t total = definition.get_parameter_count();
    for (std::size_t i = 0; i < definition.get_parameter_count(); ++i) {
        const char* name = definition.get_parameter_name(i);
        total += name ? std::string(name).size() : 0;
    }
    rsdk::Handle<const rsdk::IType_list> types(definition.get_parameter_types());
    total += types ? types->get_size() : 0;
    rsdk::Handle<const rsdk::IExpression_list> defaults(definition.get_defaults());
    total += defaults ? defaults->get_size() : 0;
    rsdk::Handle<const rsdk::IAnnotation_block> annotations(definition.get_annotations());
    total += annotations ? annotations->get_size() : 0;
    std::int32_t errors = 0;
    if constexpr (std::is_same_v<Definition, rsdk::IFunction_definition>) {
        rsdk::Handle<rsdk::IFunction_call> call(definition.create_function_call(nullptr, &errors));
        total += call ? call->get_parameter_count() : 0;
    } else {
        rsdk::Handle<rsdk::IMaterial_instance> instance(definition.create_material_instance(nullptr, &errors));
        total += instance ? instance->get_parameter_count() : 0;
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    rsdkFuzz = new RsdkFuzzContext;
    rsdkFuzz->folder = std::filesystem::temp_directory_path() / ("fuzz_rsdk_modules." + std::to_string(getpid()));
    std::filesystem::create_directories(rsdkFuzz->folder / "fz");
    const long longest = pathconf((rsdkFuzz->folder / "fz").c_str(), _PC_NAME_MAX);
    if (longest > 0)
        rsdkFuzz->longestFileName = std::size_t(longest);
    rsdkFuzz->neuray = rsdk::Handle<rsdk::IInterface>(mi_factory(rsdk::Iid::Neuray)).as<rsdk::INeuray>();
    if (!rsdkFuzz->neuray)
        std::abort();
    auto configuration = rsdkComponent<rsdk::IMdl_configuration>();
    if (!configuration || configuration->add_mdl_path(rsdkFuzz->folder.c_str()) != 0)
        std::abort();
    if (rsdkFuzz->neuray->start() != 0)
        std::abort();
    rsdkFuzz->database = rsdkComponent<rsdk::IDatabase>();
    rsdkFuzz->factory = rsdkComponent<rsdk::IMdl_factory>();
    rsdkFuzz->impexp = rsdkComponent<rsdk::IMdl_impexp_api>();
    if (!rsdkFuzz->database || !rsdkFuzz->factory || !rsdkFuzz->impexp)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The modules of the input, the root first.
    std::vector<std::pair<std::string, std::string>> modules{{"root", std::string()}};
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start < input.size();) {
        std::size_t end = input.find('\n', start);
        end = end == std::string::npos ? input.size() : end + 1;
        const std::string line = input.substr(start, end - start);
        std::string name = line.rfind("//@ ", 0) == 0 ? line.substr(4) : std::string();
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        if (!name.empty() && modules.size() < 8 && name != "root" &&
            name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos &&
            name.size() + 4 <= rsdkFuzz->longestFileName)
            modules.emplace_back(name, std::string());
        else
            modules.back().second += line;
        start = end;
    }
    for (const auto& [name, text] : modules) {
        std::ofstream file(rsdkFuzz->folder / "fz" / (name + ".mdl"), std::ios::binary | std::ios::trunc);
        file.write(text.data(), std::streamsize(text.size()));
    }

    rsdk::Handle<rsdk::IScope> scope(rsdkFuzz->database->get_global_scope());
    rsdk::Handle<rsdk::ITransaction> transaction(scope->create_transaction());
    rsdk::Handle<rsdk::IMdl_execution_context> execution(rsdkFuzz->factory->create_execution_context());
    const std::int32_t result = rsdkFuzz->impexp->load_module(transaction.get(), "::fz::root", execution.get());
    std::size_t total = 0;
    if (result < 0) {
        // A refused module says why.
        if (execution->get_error_messages_count() == 0) {
            std::fprintf(stderr, "load_module answered %d without an error message\n", int(result));
            std::abort();
        }
    } else if (const auto module = rsdkElement<rsdk::IModule>(transaction.get(), "mdl::fz::root")) {
        for (std::size_t i = 0; i < module->get_import_count(); ++i)
            total += std::string(module->get_import(i)).size();
        for (std::size_t i = 0; i < module->get_function_count() && i < 64; ++i) {
            if (const auto function = rsdkElement<rsdk::IFunction_definition>(transaction.get(), module->get_function(i)))
                total += rsdkWalkDefinition(*function);
        }
        for (std::size_t i = 0; i < module->get_material_count() && i < 64; ++i) {
            if (const auto material = rsdkElement<rsdk::IMaterial_definition>(transaction.get(), module->get_material(i)))
                total += rsdkWalkDefinition(*material);
        }
    }
    transaction->abort();
    for (const auto& module : modules)
        std::filesystem::remove(rsdkFuzz->folder / "fz" / (module.first + ".mdl"));
    if (total == std::size_t(-1))
        std::abort();
    return 0;
}
