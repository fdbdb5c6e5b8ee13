/*
 * Presents one MDL module of the renderer's database as tables of functions, materials and types.
 * Loading checks that the module exists and reads its imports, then asks the module manager for
 * those, and fills the tables last. The tables sit in the private record behind a recursive mutex,
 * with one bit for each that marks it as loaded. Names are listed within a database read, while
 * the definition objects are made from them afterwards. A function that is not found by its exact
 * name is sought without its version and then through the renderer's own overload search.
 */
#include "iray/modules/MDLModule.h"

#include "iray/materials/ElementLease.h"
#include "iray/modules/MDLModuleData.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/LogMgr.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLTypeBSDF.h"
#include "iray/types/MDLTypeBSDFMeasurementReference.h"
#include "iray/types/MDLTypeBoolean.h"
#include "iray/types/MDLTypeCall.h"
#include "iray/types/MDLTypeDouble.h"
#include "iray/types/MDLTypeEDF.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeHairBSDF.h"
#include "iray/types/MDLTypeInteger.h"
#include "iray/types/MDLTypeLightProfileReference.h"
#include "iray/types/MDLTypeMatrix.h"
#include "iray/types/MDLTypeParameterReference.h"
#include "iray/types/MDLTypeString.h"
#include "iray/types/MDLTypeTextureReference.h"
#include "iray/types/MDLTypeVDF.h"
#include "iray/types/MDLTypeVector.h"
#include "platform/rsdk/Data.h"

namespace Ptv::IRay {

std::string getBuiltinsModuleDatabaseName()
{
    return toMDLDatabaseName("<builtins>");
}

// The private record.

MDLModule::Data::Data(Context& owner, const std::string& name)
    : context(&owner), databaseName(name), isBuiltins(name == getBuiltinsModuleDatabaseName()),
      lease(ElementLease::acquire(owner, name, rsdk::ELEMENT_TYPE_MODULE))
{
}

MDLModule::Data::~Data() = default;

bool MDLModule::Data::existsInDatabase() const
{
    // The callback looks at nothing: that it was called with a module is the whole answer, and
    // false is the value for every other case.
    return readModule([](const rsdk::IModule*, rsdk::ITransaction*) { return true; }, false);
}

void MDLModule::Data::readImports()
{
    // The names are turned into strings of their own inside the callback, so nothing points into
    // the module once the read is over. Null names are skipped.
    const auto read = readModule(
        [](const rsdk::IModule* module, rsdk::ITransaction*) {
            std::vector<std::string> names;
            for (std::size_t i = 0; i < module->get_import_count(); ++i) {
                if (const char* name = module->get_import(i))
                    names.push_back(toMDLDatabaseName(name));
            }
            return names;
        },
        std::vector<std::string>());
    // Appends to what is there, so a second call on the same record would list the imports twice.
    imports.insert(imports.end(), read.begin(), read.end());
}

namespace {

/// The database names of the module's functions or materials, read in one
/// transaction.
std::vector<std::string> definitionNames(const MDLModule::Data& data, bool materials)
{
    // One loop serves both kinds; the flag picks the count and the matching getter, which must
    // stay a pair because the index runs up to that count.
    return data.readModule(
        [materials](const rsdk::IModule* module, rsdk::ITransaction*) {
            std::vector<std::string> names;
            const std::size_t count = materials ? module->get_material_count() : module->get_function_count();
            names.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                const char* name = materials ? module->get_material(i) : module->get_function(i);
                if (name)
                    names.push_back(toMDLDatabaseName(name));
            }
            return names;
        },
        std::vector<std::string>());
}

} // namespace

void MDLModule::Data::loadMaterialDefinitions()
{
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    if (loadedTables & MaterialsBit)
        return;
    // Marked before the table is filled. The recursive mutex lets the same thread in again, and
    // such a nested call then returns at once instead of clearing a half-filled table. A listing
    // that came back empty counts as loaded too and is not repeated.
    loadedTables |= MaterialsBit;
    materials.clear();
    // The definitions are made after the listing transaction has ended; each
    // reads what it needs when first asked.
    for (const std::string& name : definitionNames(*this, true)) {
        if (context)
            materials.insert(name, std::make_shared<MaterialDefinition>(*context, name));
    }
}

void MDLModule::Data::loadFunctionDefinitions()
{
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    if (loadedTables & FunctionsBit)
        return;
    // Marked first for the same reason as the materials.
    loadedTables |= FunctionsBit;
    functions.clear();
    const std::vector<std::string> names = definitionNames(*this, false);
    functions.all.reserve(names.size());
    for (const std::string& name : names) {
        if (context)
            functions.insert(name, std::make_shared<FunctionDefinition>(*context, name));
    }
}

void MDLModule::Data::loadTypes()
{
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    if (loadedTables & TypesBit)
        return;
    loadedTables |= TypesBit;
    types.clear();
    // Only the builtins module gets types here. The table of any other module starts empty and
    // grows through addType.
    if (isBuiltins)
        loadBuiltinTypes();
}

// Runs under the lock that loadTypes holds, and relies on its having cleared the table.
void MDLModule::Data::loadBuiltinTypes()
{
    // The first type of a name stays and a later one of the same name is dropped, so the order of
    // the calls below decides between equals.
    auto add = [this](Type::SPtr type) {
        const std::string name = type->getName().str();
        if (types.lookup(lookupKey(name)).empty())
            types.insert(name, std::move(type));
    };
    add(MDLTypeBoolean::create());
    add(MDLTypeInteger::create());
    add(MDLTypeFloat::create());
    add(MDLTypeDouble::create());
    add(MDLTypeString::create());
    // Each element is spelt as Type::SPtr because a braced list in a range loop needs one common
    // type. Four elements in the sizes 2 to 4 make 12 vector types.
    for (const auto& element : {Type::SPtr(MDLTypeBoolean::create()), Type::SPtr(MDLTypeInteger::create()),
                                Type::SPtr(MDLTypeFloat::create()), Type::SPtr(MDLTypeDouble::create())}) {
        for (std::uint64_t size = 2; size <= 4; ++size)
            add(MDLTypeVector::create(element, size));
    }
    // Two elements with 3 x 3 pairs of dimensions make 18 matrix types.
    for (const auto& element : {Type::SPtr(MDLTypeFloat::create()), Type::SPtr(MDLTypeDouble::create())}) {
        for (std::uint64_t first = 2; first <= 4; ++first) {
            for (std::uint64_t second = 2; second <= 4; ++second)
                add(MDLTypeMatrix::create(element, first, second));
        }
    }
    add(MDLTypeLightProfileReference::create());
    add(MDLTypeBSDFMeasurementReference::create());
    for (std::int32_t shape = 0; shape <= 3; ++shape)
        add(MDLTypeTextureReference::create(shape));
    add(MDLTypeEDF::create());
    add(MDLTypeVDF::create());
    add(MDLTypeBSDF::create());
    add(MDLTypeHairBSDF::create());
    add(MDLTypeCall::create());
    add(MDLTypeParameterReference::create());
}

bool MDLModule::Data::ownsName(const std::string& name) const
{
    const std::string module = getModuleDatabaseName(name).str();
    // The part of the name that stands for the module has to match this one. The builtins module
    // also answers for names under "mdl".
    return module == databaseName || (isBuiltins && module == "mdl");
}

std::string MDLModule::Data::lookupKey(const std::string& name) const
{
    // In the builtins module the key is built from the simple name alone, so the two module names
    // that ownsName accepts there lead to the same entry. Elsewhere the name is the key as it
    // stands.
    return isBuiltins ? toMDLDatabaseName(getSimpleName(name)) : name;
}

bool MDLModule::Data::hasType(const std::string& name)
{
    // addType calls this with the mutex already held, which works only because the mutex is
    // recursive.
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    loadTypes();
    return !types.lookup(lookupKey(name)).empty();
}

// The module.

MDLModule::MDLModule(Context& context, const std::string& databaseName)
    : d(std::make_unique<Data>(context, databaseName))
{
}

MDLModule::~MDLModule() = default;

bool MDLModule::load()
{
    // A module that is not in the database stops here, before any import is asked for or any table
    // is filled.
    if (!beginLoad())
        return false;
    // When the context or the manager is gone, the imports are passed over and the module still
    // loads its own tables. The loop walks a copy of the list, so it does not depend on the
    // record's list staying unchanged while getModule loads other modules.
    if (const auto modules = d->context ? d->context->getMDLModuleMgr().lock() : nullptr) {
        // A module still loading is found in the table, which ends a cycle.
        for (const std::string& imported : std::vector<std::string>(d->imports))
            modules->getModule(imported);
    }
    finishLoad();
    return true;
}

// First half of load: the existence check and the imports. It leaves the three tables alone, so
// finishLoad has to follow a true answer.
bool MDLModule::beginLoad()
{
    if (!d->existsInDatabase()) {
        if (d->context && d->context->getLogMgr())
            logError(*d->context->getLogMgr(), "IRay module '" + d->databaseName + "' do not exist");
        return false;
    }
    d->readImports();
    return true;
}

// Second half of load. Each of the three steps returns at once when its table is loaded already,
// so calling this again costs little.
void MDLModule::finishLoad()
{
    d->loadMaterialDefinitions();
    d->loadFunctionDefinitions();
    d->loadTypes();
}

const std::string& MDLModule::getDatabaseName() const
{
    return d->databaseName;
}

bool MDLModule::isBuiltins() const
{
    return d->isBuiltins;
}

const std::vector<std::string>& MDLModule::getImports() const
{
    return d->imports;
}

bool MDLModule::isStandardModule() const
{
    return d->readModule([](const rsdk::IModule* module, rsdk::ITransaction*) { return module->is_standard_module(); },
                         false);
}

bool MDLModule::getModuleFileName(std::string& fileName) const
{
    // The output is written only when the module has a file name; on false it keeps its earlier
    // value.
    return d->readModule(
        [&fileName](const rsdk::IModule* module, rsdk::ITransaction*) {
            const char* name = module->get_filename();
            if (!name)
                return false;
            fileName = name;
            return true;
        },
        false);
}

// Being const, this does not load the table: before finishLoad, or another method that fills it,
// the answer is null even for a function the module has. Where several definitions share the key,
// the first one is given.
FunctionDefinition::SPtr MDLModule::getFunctionDefinition(const std::string& name) const
{
    if (!d->ownsName(name))
        return nullptr;
    const std::lock_guard<std::recursive_mutex> lock(d->mutex);
    const auto& found = d->functions.lookup(d->lookupKey(name));
    return found.empty() ? nullptr : found.front();
}

std::vector<FunctionDefinition::SPtr> MDLModule::getFunctionDefinitions(const std::string& name)
{
    std::vector<FunctionDefinition::SPtr> definitions;
    appendFunctionDefinitions(definitions, name);
    return definitions;
}

// Searches in three steps and stops at the first that answers: the exact key, the index without
// versions, then the renderer's overloads. Results are added behind what the list already holds.
// True does not promise that something was added, as a module without functions and an empty
// overload list also give true; false comes for a name of another module or a failed read.
bool MDLModule::appendFunctionDefinitions(std::vector<FunctionDefinition::SPtr>& definitions,
                                          const std::string& name)
{
    if (!d->ownsName(name))
        return false;
    const std::string key = d->lookupKey(name);
    {
        // The lock covers the lookup and the copying, since the found list is a reference into the
        // table. It is released before the slower steps below.
        const std::lock_guard<std::recursive_mutex> lock(d->mutex);
        const auto& exact = d->functions.lookup(key);
        if (!exact.empty()) {
            definitions.insert(definitions.end(), exact.begin(), exact.end());
            return true;
        }
    }
    // Only a key with a signature can match here, because the index keeps the signatures of its
    // names. A bare function name goes straight on to the overloads.
    if (hasSignature(key)) {
        // Definitions with a version suffix answer for the name without it;
        // they are indexed once, in load order.
        const FunctionTable::Map& versionless = d->versionless.get(d->mutex, [this] {
            const std::lock_guard<std::recursive_mutex> lock(d->mutex);
            FunctionTable::Map index;
            for (const auto& definition : d->functions.all) {
                if (getVersionSuffix(definition->getName()))
                    index[getNameWithoutVersion(definition->getName()).str()].push_back(definition);
            }
            return index;
        });
        const auto versioned = versionless.find(key);
        if (versioned != versionless.end()) {
            definitions.insert(definitions.end(), versioned->second.begin(), versioned->second.end());
            return true;
        }
    }
    return d->readModule(
        [&](const rsdk::IModule* module, rsdk::ITransaction*) {
            if (module->get_function_count() == 0)
                return true;
            // The array and its elements are handed over by the renderer and owned by the handles,
            // which release them on each way out of the callback.
            const rsdk::Handle<const rsdk::IArray> overloads(module->get_function_overloads(key.c_str()));
            if (!overloads)
                return false;
            for (std::size_t i = 0; i < overloads->get_length(); ++i) {
                const rsdk::Handle<const rsdk::IInterface> element(overloads->get_element(i));
                const auto text = element.as<const rsdk::IString>();
                // An element that is no string, or holds none, is left out without failing the
                // whole search.
                if (!text || !text->get_c_str())
                    continue;
                // Fills the table on the first pass if nothing has done so yet; on later passes it
                // is a test of one bit.
                d->loadFunctionDefinitions();
                const auto& found = d->functions.lookup(toMDLDatabaseName(text->get_c_str()));
                definitions.insert(definitions.end(), found.begin(), found.end());
            }
            return true;
        },
        false);
}

const MDLModule::FunctionTable::List& MDLModule::getFunctionDefinitions()
{
    // The lock ends with this call while the caller receives a reference into the table. That
    // rests on the table staying unchanged once it is filled.
    d->loadFunctionDefinitions();
    return d->functions.all;
}

const MDLModule::FunctionTable::Map& MDLModule::getFunctionDefinitionsByName()
{
    d->loadFunctionDefinitions();
    return d->functions.byName;
}

MaterialDefinition::SPtr MDLModule::getMaterialDefinition(const std::string& name)
{
    const std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->loadMaterialDefinitions();
    // The name is used as it comes, with neither the module test nor the key conversion that
    // functions go through, so the caller passes the full database name.
    const auto& found = d->materials.lookup(name);
    return found.empty() ? nullptr : found.front();
}

const MDLModule::MaterialTable::List& MDLModule::getMaterialDefinitions()
{
    d->loadMaterialDefinitions();
    return d->materials.all;
}

const MDLModule::MaterialTable::Map& MDLModule::getMaterialDefinitionsByName()
{
    d->loadMaterialDefinitions();
    return d->materials.byName;
}

Type::SPtr MDLModule::getType(const std::string& name)
{
    const std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->loadTypes();
    const auto& found = d->types.lookup(d->lookupKey(name));
    return found.empty() ? nullptr : found.front();
}

bool MDLModule::addType(const Type::SPtr& type)
{
    const std::lock_guard<std::recursive_mutex> lock(d->mutex);
    // A null type and a name already present are both passed over, and the answer is true all the
    // same. The earlier type stays, so pointers given out before keep matching the table.
    if (type && !d->hasType(type->getName().str()))
        d->types.insert(type->getName().str(), type);
    return true;
}

MDLModule::TypeTable::List MDLModule::getTypes()
{
    const std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->loadTypes();
    // Returned by value, unlike the functions and materials: addType can enlarge this table later,
    // and the copy is made while the lock is held.
    return d->types.all;
}

MDLModule::TypeTable::Map MDLModule::getTypesByName()
{
    const std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->loadTypes();
    return d->types.byName;
}

FunctionDefinition::SPtr MDLModule::createFunctionDefinition(const std::string& name) const
{
    // Makes a new object on each call and does not enter it in the table. Whether the database
    // holds the name is not checked here.
    return d->context ? std::make_shared<FunctionDefinition>(*d->context, name) : nullptr;
}

// Fills the slots for all the roles in one pass over the functions and answers from that array.
// The enumerators serve as indices, so their values must stay within 0 to 4, and a new role needs
// a larger array and a branch of its own.
FunctionDefinition::SPtr MDLModule::getSpecialDefinition(SpecialDefinition role)
{
    const auto& specials = d->specials.get(d->mutex, [this] {
        // Loaded ahead of the read below, which walks the table and would otherwise find it empty.
        d->loadFunctionDefinitions();
        std::array<FunctionDefinition::SPtr, 5> found;
        d->readModule(
            [&](const rsdk::IModule*, rsdk::ITransaction* transaction) {
                for (const auto& definition : d->functions.all) {
                    // Each function is read through the transaction of the surrounding read, so
                    // the pass does not open one for each definition.
                    const ElementReadAccess access(transaction, definition->getName(), nullptr);
                    const auto function = access.functionDefinition();
                    if (!function)
                        continue;
                    const char* mdlName = function->get_mdl_name();
                    int slot = -1;
                    // The array constructor is told by its MDL name, the others by their semantic.
                    // The name may be null, which has to be ruled out before a string is made from
                    // it.
                    if (mdlName && std::string(mdlName) == "T[](...)")
                        slot = static_cast<int>(SpecialDefinition::ArrayConstructor);
                    else if (function->get_semantic() == rsdk::DS_ARRAY_INDEX)
                        slot = static_cast<int>(SpecialDefinition::ArrayIndex);
                    else if (function->get_semantic() == rsdk::DS_INTRINSIC_DAG_ARRAY_LENGTH)
                        slot = static_cast<int>(SpecialDefinition::ArrayLength);
                    else if (function->get_semantic() == rsdk::DS_CAST)
                        slot = static_cast<int>(SpecialDefinition::Cast);
                    else if (function->get_semantic() == rsdk::DS_TERNARY)
                        slot = static_cast<int>(SpecialDefinition::Ternary);
                    // The first match in load order keeps the slot. A slot of -1 marks an ordinary
                    // function, and a role without any match stays null for the caller to test.
                    if (slot >= 0 && !found[static_cast<std::size_t>(slot)])
                        found[static_cast<std::size_t>(slot)] = definition;
                }
                return true;
            },
            false);
        return found;
    });
    return specials[static_cast<std::size_t>(role)];
}

} // namespace Ptv::IRay
