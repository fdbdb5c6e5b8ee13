#pragma once

#include "platform/usd/VtValue.h"

#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace Ptv::Usd {

/// A dictionary of values by string key, kept in key order; values may be
/// dictionaries themselves, addressed by key paths whose elements are
/// joined by ':'. Nested dictionaries are compared, merged, written and
/// freed without recursion, however deep they nest.
class VtDictionary
{
public:
    using Map = std::map<std::string, VtValue>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;
    using value_type = Map::value_type;

    VtDictionary() = default;
    VtDictionary(std::initializer_list<value_type> entries)
        : m_map(entries)
    {
    }
    VtDictionary(const VtDictionary&) = default;
    VtDictionary(VtDictionary&&) noexcept = default;
    VtDictionary& operator=(const VtDictionary&) = default;
    VtDictionary& operator=(VtDictionary&&) noexcept = default;
    /// Frees nested dictionaries no other value shares level by level.
    ~VtDictionary();

    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    iterator find(const std::string& key) { return m_map.find(key); }
    const_iterator find(const std::string& key) const { return m_map.find(key); }
    size_t count(const std::string& key) const { return m_map.count(key); }
    size_t size() const { return m_map.size(); }
    bool empty() const { return m_map.empty(); }
    void clear() { m_map.clear(); }
    size_t erase(const std::string& key) { return m_map.erase(key); }
    iterator erase(iterator it) { return m_map.erase(it); }
    VtValue& operator[](const std::string& key) { return m_map[key]; }
    std::pair<iterator, bool> insert(const value_type& entry) { return m_map.insert(entry); }

    /// The value at a key path, or null.
    const VtValue* GetValueAtPath(const std::string& keyPath) const;
    /// Sets the value at a key path, making (or replacing by) dictionaries
    /// on the way.
    void SetValueAtPath(const std::string& keyPath, const VtValue& value);
    /// Erases the value at a key path, and dictionaries it leaves empty.
    void EraseValueAtPath(const std::string& keyPath);

    friend bool operator==(const VtDictionary& a, const VtDictionary& b);
    friend bool operator!=(const VtDictionary& a, const VtDictionary& b) { return !(a == b); }

private:
    Map m_map;
};

/// The stronger dictionary over the weaker one: keys of both, the stronger
/// value winning, nested dictionaries merged the same way.
VtDictionary VtDictionaryOverRecursive(const VtDictionary& strong, const VtDictionary& weak);

/// Writes a value as text, its dictionaries (however deep they nest) as
/// '{' entries joined by ", " '}': `writeKey` writes what comes before an
/// entry's value, `writeLeaf` a value that is no dictionary.
void VtWriteNestedValue(std::ostream& out, const VtValue& value,
                        const std::function<void(std::ostream&, const std::string& key, const VtValue&)>& writeKey,
                        const std::function<void(std::ostream&, const VtValue&)>& writeLeaf);

std::ostream& operator<<(std::ostream& out, const VtDictionary& dictionary);

} // namespace Ptv::Usd
