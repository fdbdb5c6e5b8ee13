/*
 * Holds the process-wide registry of run-time types, filed by name and by C++ type. A TfType is a
 * bare pointer to a record that is filled before it is filed and neither changed nor removed
 * afterwards, so handles read it without the lock. Lookups first make sure the built-in types are
 * declared, while Declare goes straight to the registry.
 */
#include "platform/usd/TfType.h"

#include "platform/usd/BuiltinTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace Ptv::Usd {

struct TfType::Info
{
    std::string name;
    const std::type_info* type = nullptr;
    std::vector<TfType> bases;
};

namespace {

struct TypeRegistry
{
    // Recursive, since the built-in types are declared with it held and Declare locks it again on
    // the same thread.
    std::recursive_mutex mutex;
    // Held by pointer so that records keep their addresses as the vector grows; the maps and every
    // handle point at them.
    std::vector<std::unique_ptr<TfType::Info>> infos;
    std::unordered_map<std::string, const TfType::Info*> byName;
    std::unordered_map<std::type_index, const TfType::Info*> byType;
    bool builtinsDone = false;
};

TypeRegistry& typeRegistry()
{
    static auto* registry = new TypeRegistry(); // kept until exit
    return *registry;
}

/// The registry, with the value types of the library declared on first use.
TypeRegistry& readyTypeRegistry()
{
    TypeRegistry& registry = typeRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    if (!registry.builtinsDone) {
        // Set before the call, so that a lookup made during the declarations does not start them
        // again.
        registry.builtinsDone = true;
        Detail::declareBuiltinTypes();
    }
    return registry;
}

} // namespace

TfType TfType::Declare(const std::string& name, const std::type_info& type, const std::vector<TfType>& bases)
{
    TypeRegistry& registry = typeRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    if (auto found = registry.byType.find(std::type_index(type)); found != registry.byType.end())
        return TfType(found->second);
    // A known name with another C++ type answers the earlier record and files nothing for the new
    // type, which lookups by typeid then still report as unknown.
    if (auto found = registry.byName.find(name); found != registry.byName.end())
        return TfType(found->second);
    auto info = std::make_unique<Info>();
    info->name = name;
    info->type = &type;
    info->bases = bases;
    const Info* raw = info.get();
    registry.infos.push_back(std::move(info));
    registry.byName.emplace(name, raw);
    registry.byType.emplace(std::type_index(type), raw);
    return TfType(raw);
}

TfType TfType::FindByName(const std::string& name)
{
    TypeRegistry& registry = readyTypeRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    auto found = registry.byName.find(name);
    return found == registry.byName.end() ? TfType() : TfType(found->second);
}

TfType TfType::FindByTypeid(const std::type_info& type)
{
    TypeRegistry& registry = readyTypeRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    auto found = registry.byType.find(std::type_index(type));
    return found == registry.byType.end() ? TfType() : TfType(found->second);
}

std::string TfType::GetCanonicalTypeName(const std::type_info& type)
{
    const TfType found = FindByTypeid(type);
    return found.IsUnknown() ? std::string(type.name()) : found.GetTypeName();
}

const std::string& TfType::GetTypeName() const
{
    static const std::string unknown = "TfType::_Unknown";
    return m_info ? m_info->name : unknown;
}

const std::type_info& TfType::GetTypeid() const
{
    return m_info ? *m_info->type : typeid(void);
}

std::vector<TfType> TfType::GetBaseTypes() const
{
    return m_info ? m_info->bases : std::vector<TfType>();
}

// Searches the bases depth first: with C based on B and B on A, C finds A through B. The unknown
// type is not even itself here, though it compares equal to itself.
bool TfType::IsA(const TfType& other) const
{
    if (!m_info || !other.m_info)
        return false;
    if (m_info == other.m_info)
        return true;
    for (const TfType& base : m_info->bases) {
        if (base.IsA(other))
            return true;
    }
    return false;
}

// Hashes the record's address, in step with operator==; the value may differ from run to run.
size_t TfType::Hash() const
{
    return std::hash<const void*>()(m_info);
}

} // namespace Ptv::Usd
