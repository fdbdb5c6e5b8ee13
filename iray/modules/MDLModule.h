#pragma once

#include "iray/materials/FunctionDefinition.h"
#include "iray/materials/MaterialDefinition.h"
#include "iray/materials/OverloadFilter.h"
#include "iray/types/Type.h"

#include <QMetaType>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ptv::IRay {

class Context;
class VisitorBase;

/// Elements under name keys, a key holding one or more of them, and every
/// element in insertion order.
template<class T>
struct DefinitionTable
{
    using List = std::vector<std::shared_ptr<T>>;
    using Map = std::unordered_map<std::string, List>;

    Map byName;
    List all;

    void insert(const std::string& key, std::shared_ptr<T> element)
    {
        byName[key].push_back(element);
        all.push_back(std::move(element));
    }
    void clear()
    {
        byName.clear();
        all.clear();
    }
    /// The elements of the key; one shared empty list for a missing key.
    const List& lookup(const std::string& key) const
    {
        static const List none;
        const auto found = byName.find(key);
        return found == byName.end() ? none : found->second;
    }
};

/// One MDL module the renderer has loaded: its database name, its imports
/// and three tables (material definitions, function definitions, types)
/// filled from the renderer on first use. The last wrapper of a module
/// element removes it from the database (see `ElementLease`); the context
/// is held weakly.
///
/// Its reads may run on several threads at once, from the first use: the
/// tables and the indexes made on first use are filled once and whole under
/// the module's lock, and the type table, which reads of definitions on any
/// thread add to (a converted type is registered in its module), is read
/// and written under it. The definition tables never change once filled, so
/// the references to them hold; the type table is answered as a copy.
class MDLModule
{
public:
    using SPtr = std::shared_ptr<MDLModule>;
    using FunctionTable = DefinitionTable<FunctionDefinition>;
    using MaterialTable = DefinitionTable<MaterialDefinition>;
    using TypeTable = DefinitionTable<Type>;

    /// The functions with a special role, one of each found per module.
    enum class SpecialDefinition { ArrayConstructor, ArrayIndex, ArrayLength, Cast, Ternary };

    /// Touches nothing in the renderer.
    MDLModule(Context& context, const std::string& databaseName);
    MDLModule(const MDLModule&) = delete;
    MDLModule& operator=(const MDLModule&) = delete;
    ~MDLModule();

    /// Registers the imports with the module manager (depth first) and
    /// fills the tables; false, with "IRay module '<name>' do not exist"
    /// logged, when the database lacks the module: `beginLoad`, the
    /// manager's `getModule` of each import, then `finishLoad`.
    bool load();
    /// The first step of loading: reads the module's imports; false, with
    /// the message logged, when the database lacks the module. The module
    /// manager takes the steps itself when it loads a chain of imports.
    bool beginLoad();
    /// Fills the tables, once the imports are registered.
    void finishLoad();

    const std::string& getDatabaseName() const;
    bool isBuiltins() const;
    const std::vector<std::string>& getImports() const;
    bool isStandardModule() const;
    bool getModuleFileName(std::string& fileName) const;
    /// Has the renderer export the module (with "recurse") to the file,
    /// then gives it the light-profile and BSDF-measurement files it uses
    /// that it does not find beside it: copied into the file's folder under
    /// distinct names, its references rewritten to them. False (the reason
    /// logged) when the export fails, such a file that is there cannot be
    /// copied (the copies made and the exported file stay: the module
    /// saver saves into a working folder of its own) or the references
    /// cannot be rewritten.
    bool save(const std::string& path);
    /// Walks the expression trees of the module's materials and its resource
    /// list, calling the visitor's hooks (see `VisitorBase`).
    void visitResources(VisitorBase& visitor) const;

    /// The definition under the name's key, empty for a name of another
    /// module.
    FunctionDefinition::SPtr getFunctionDefinition(const std::string& name) const;
    std::vector<FunctionDefinition::SPtr> getFunctionDefinitions(const std::string& name);
    /// Appends the definitions of the name: those under its key, else the
    /// versioned ones that answer for it, else the renderer's overloads of
    /// it; false for a name of another module or a failed renderer query.
    bool appendFunctionDefinitions(std::vector<FunctionDefinition::SPtr>& definitions, const std::string& name);
    const FunctionTable::List& getFunctionDefinitions();
    const FunctionTable::Map& getFunctionDefinitionsByName();
    MaterialDefinition::SPtr getMaterialDefinition(const std::string& name);
    const MaterialTable::List& getMaterialDefinitions();
    const MaterialTable::Map& getMaterialDefinitionsByName();
    Type::SPtr getType(const std::string& name);
    /// Adds the type unless its name is present; always true.
    bool addType(const Type::SPtr& type);
    /// Copies of the type table: reads of the module's definitions on other
    /// threads may add types meanwhile.
    TypeTable::List getTypes();
    TypeTable::Map getTypesByName();

    /// The module's definitions of the renderer's overloads of a name (or of
    /// a definition of this module) that pass the filter, in the renderer's
    /// order; empty as a whole when any candidate cannot be read or mapped.
    std::vector<FunctionDefinition::SPtr> getFunctionOverloads(const std::string& name,
                                                               const OverloadFilter& filter = OverloadFilter());
    std::vector<FunctionDefinition::SPtr> getFunctionOverloads(const FunctionDefinition& definition,
                                                               const OverloadFilter& filter = OverloadFilter());
    /// The module's definition of the overload the renderer picks first for
    /// default arguments of the types (by parameter name); empty when none
    /// or the definition belongs to another module.
    FunctionDefinition::SPtr resolveFunctionOverload(const FunctionDefinition& definition,
                                                     const std::unordered_map<std::string, Type::SPtr>& types);
    std::vector<FunctionDefinition::SPtr> findFunctionOverloads(const std::string& name, const OverloadFilter& filter)
    {
        return getFunctionOverloads(name, filter);
    }
    FunctionDefinition::SPtr findOverloadForArgumentTypes(const FunctionDefinition& definition,
                                                          const std::unordered_map<std::string, Type::SPtr>& types)
    {
        return resolveFunctionOverload(definition, types);
    }

    /// A new wrapper of a definition with the module's context; it shares
    /// the element's removal with the module's own wrapper.
    FunctionDefinition::SPtr createFunctionDefinition(const std::string& name) const;
    /// The first function of the role in the module's order, found once per
    /// module in one pass over its definitions.
    FunctionDefinition::SPtr getSpecialDefinition(SpecialDefinition role);

    class Data;

private:
    std::unique_ptr<Data> d;
};

/// "mdl::<builtins>", the database name of the renderer's built-ins module.
std::string getBuiltinsModuleDatabaseName();

} // namespace Ptv::IRay

Q_DECLARE_METATYPE(Ptv::IRay::MDLModule::SPtr)
