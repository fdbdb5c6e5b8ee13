#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "mvxdata/desc/FiltersEnum.h"

namespace Ptv::MVXData::Desc {

struct Filter;

/// FNV-1a hash of the bytes of a filter identifier or of a kind's four
/// bytes, the hashes of the filter registry's maps.
struct FilterIdentifierHash
{
    std::size_t operator()(const std::string& identifier) const noexcept;
};
struct FilterKindHash
{
    std::size_t operator()(int kind) const noexcept;
};

/// One table of the filter registry: filters by identifier and by kind,
/// both hash maps over the same shared filters. The first filter inserted
/// under an identifier or a kind keeps the key.
class FilterTable
{
public:
    using ByIdentifier =
        std::unordered_map<std::string, std::shared_ptr<Filter>, FilterIdentifierHash>;
    using ByKind = std::unordered_map<int, std::shared_ptr<Filter>, FilterKindHash>;

    /// Adds (identifier, filter) and (kind, filter); existing keys stay
    /// untouched. Null is ignored.
    void insert(const std::shared_ptr<Filter>& filter);

    /// The filter of that identifier or kind; empty when none.
    std::shared_ptr<Filter> find(const std::string& identifier) const;
    std::shared_ptr<Filter> find(int kind) const;

    const ByIdentifier& byIdentifier() const { return m_byIdentifier; }
    const ByKind& byKind() const { return m_byKind; }

private:
    ByIdentifier m_byIdentifier;
    ByKind m_byKind;
};

} // namespace Ptv::MVXData::Desc
