#include "mvxdata/desc/FilterTable.h"

#include <cstdint>
#include <cstring>

#include "mvxdata/desc/Filter.h"

namespace Ptv::MVXData::Desc {

namespace {
std::size_t fnv1a(const unsigned char* bytes, std::size_t size)
{
    if constexpr (sizeof(std::size_t) == 8) {
        std::uint64_t hash = 14695981039346656037ull;
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
        return static_cast<std::size_t>(hash);
    } else {
        std::uint32_t hash = 2166136261u;
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= 16777619u;
        }
        return static_cast<std::size_t>(hash);
    }
}
} // namespace

std::size_t FilterIdentifierHash::operator()(const std::string& identifier) const noexcept
{
    return fnv1a(reinterpret_cast<const unsigned char*>(identifier.data()), identifier.size());
}

std::size_t FilterKindHash::operator()(int kind) const noexcept
{
    unsigned char bytes[sizeof(kind)];
    std::memcpy(bytes, &kind, sizeof(kind));
    return fnv1a(bytes, sizeof(bytes));
}

void FilterTable::insert(const std::shared_ptr<Filter>& filter)
{
    if (!filter)
        return;
    m_byIdentifier.try_emplace(filter->identifier, filter);
    m_byKind.try_emplace(static_cast<int>(filter->kind), filter);
}

std::shared_ptr<Filter> FilterTable::find(const std::string& identifier) const
{
    const auto it = m_byIdentifier.find(identifier);
    return it == m_byIdentifier.end() ? nullptr : it->second;
}

std::shared_ptr<Filter> FilterTable::find(int kind) const
{
    const auto it = m_byKind.find(kind);
    return it == m_byKind.end() ? nullptr : it->second;
}

} // namespace Ptv::MVXData::Desc
