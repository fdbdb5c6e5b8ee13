#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "module/Type.h"

namespace Ptv::Module {

/// An ordered list of types (duplicates allowed) with an index by type
/// text: the types a property accepts, or the named types of a module.
class TypeList
{
public:
    TypeList() = default;
    explicit TypeList(std::vector<Type> types);

    void add(Type type);
    /// Makes the list hold `type` alone.
    void setSingle(Type type);
    void assign(std::vector<Type> types);
    void clear();

    /// The type indexed under exactly `text`; the empty type when none.
    Type find(const std::string& text) const;
    /// Whether the list holds a type equal to `type`.
    bool contains(const Type& type) const;
    /// Whether the list holds a type of `other`; false for an empty `other`.
    bool containsAny(const TypeList& other) const;

    const std::vector<Type>& getTypes() const { return m_types; }
    bool isEmpty() const { return m_types.empty(); }

private:
    void index(const Type& type);

    std::vector<Type> m_types;
    std::unordered_map<std::string, Type> m_index;
};

} // namespace Ptv::Module
