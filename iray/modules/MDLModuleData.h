#pragma once

// The private record of `MDLModule`, shared by its two source files.

#include "core/BuiltOnce.h"
#include "core/LifeMark.h"
#include "iray/materials/ElementReadAccess.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/modules/MDLModule.h"
#include "iray/runtime/Context.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <mutex>

namespace Ptv::IRay {

class ElementLease;
class VisitorBase;

class MDLModule::Data
{
public:
    enum TableBit : std::uint8_t { MaterialsBit = 1, FunctionsBit = 2, TypesBit = 4 };

    Data(Context& context, const std::string& databaseName);
    ~Data();

    /// Runs `read` on the module element in a plain transaction; the
    /// default answer when the element is missing.
    template<class Result, class Read>
    Result readModule(Read read, Result missing) const
    {
        if (!context)
            return missing;
        const TransactionGuard guard = TransactionGuard::plain(*context);
        const ElementReadAccess access(guard.get(), databaseName, nullptr);
        const auto module = rsdk::queryInterface<const rsdk::IModule>(access.getElement());
        return module ? read(module.get(), guard.get()) : missing;
    }

    bool existsInDatabase() const;
    /// Exports the module to the file and copies the light-profile and
    /// BSDF-measurement files it uses beside it; false too when a texture
    /// beside the source is not beside the saved module.
    bool save(const std::string& path);
    /// The path of the module's source file; empty for a module without
    /// one.
    std::string sourceFile() const;
    /// Walks the module of that name: the expression trees of its materials
    /// (instantiated with their defaults and compiled), then its own
    /// resource list, calling the visitor's hooks; changes nothing in the
    /// database.
    void visitResources(const std::string& moduleName, VisitorBase& visitor) const;
    /// Gives the module written at the path, when its folder exists, the
    /// light-profile and BSDF-measurement files it uses: those it does not
    /// find beside it are copied there under distinct names and its
    /// references rewritten to the copies (files present stay). False when
    /// such a file that is there cannot be copied (logged) or the module
    /// file cannot be rewritten.
    bool _FABLON5492Patch(const std::string& path) const;
    void readImports();
    void loadMaterialDefinitions();
    void loadFunctionDefinitions();
    void loadTypes();
    void loadBuiltinTypes();
    bool ownsName(const std::string& name) const;
    std::string lookupKey(const std::string& name) const;
    bool hasType(const std::string& name);
    /// Whether the renderer reports the definition's element as one of this
    /// module's.
    bool ownsDefinition(const FunctionDefinition& definition) const;
    /// The module's name for the renderer's overloads of a definition
    /// element ("mdl::" + simple name in the built-ins module).
    static std::string overloadName(const rsdk::IFunction_definition& definition);
    /// The filtered overload query of 35.102.
    std::vector<FunctionDefinition::SPtr> filteredOverloads(const std::string& key, const OverloadFilter& filter);

    QPointer<Context> context;
    std::string databaseName;
    std::uint8_t loadedTables = 0;
    bool isBuiltins = false;
    MaterialTable materials;
    FunctionTable functions;
    TypeTable types;
    std::vector<std::string> imports;
    std::shared_ptr<ElementLease> lease;
    /// Guards the tables, their fills and the indexes built on first use:
    /// reads of the module on several threads register types in it.
    mutable std::recursive_mutex mutex;
    /// Definitions with a version suffix under their names without it,
    /// made on the first versioned lookup.
    Core::BuiltOnce<FunctionTable::Map> versionless;
    /// The special definitions, found on first use.
    Core::BuiltOnce<std::array<FunctionDefinition::SPtr, 5>> specials;
    /// A slot of a counted transaction's announcement may end the module.
    Core::LifeMark life;
};

} // namespace Ptv::IRay
