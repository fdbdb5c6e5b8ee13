#pragma once

#include <array>
#include <cstddef>

#include "module/ValueConverter.h"

namespace Ptv::Module {

/// Converts values among the base kinds: bool, int, float and double with
/// their vectors of 2 to 4 components, the two colour kinds, and enums
/// (to and from int and between enums, by item number). A square table of
/// conversion functions indexed by source kind and target kind (0 to 35);
/// every kind converts to itself by copying its record, a pair without an
/// entry converts to the empty value. Results of the numeric rules carry
/// the target kind with modifier 0 and no metadata.
///
/// The table holds no state of its own, so it is built once for the
/// process and shared, read-only, by every converter: making a converter
/// costs nothing, and any number of threads may convert at once.
class ValueConverterBaseTypes : public ValueConverter
{
public:
    /// A conversion: (source, target type) to a new value. Entries hold no
    /// captured state; a null entry means no conversion.
    using ConversionFunction = Value (*)(const Value& source, const Type& target);

    /// Entries per source row: one per kind code 0 to 35.
    static constexpr std::size_t dimension = 36;
    static constexpr std::size_t entryCount = dimension * dimension;

    /// The grid of conversion functions.
    class Table
    {
    public:
        /// Every entry empty.
        Table();
        /// Puts `function` at (source, target); false and nothing changed
        /// when either kind lies outside 0 to 35.
        bool setConversion(int sourceKind, int targetKind, ConversionFunction function);
        /// The entry at (source, target); null outside the grid.
        ConversionFunction getConversion(int sourceKind, int targetKind) const;
        /// Number of non-empty entries.
        std::size_t countEntries() const;

    private:
        std::array<ConversionFunction, entryCount> m_entries;
    };

    ValueConverterBaseTypes();
    ~ValueConverterBaseTypes() override;

    Value convert(const Value& source, const Type& target) const override;
    /// The entry for (source kind, target kind); null when there is none.
    ConversionFunction getConversion(int sourceKind, int targetKind) const;
    /// The table every converter reads: the identities on the diagonal
    /// and the 300 rules of the base kinds.
    static const Table& table();

    /// The diagonal entry: a clone of the source's record (its own kind,
    /// modifier and metadata); empty for an empty source.
    static Value identityConversion(const Value& source, const Type& target);

private:
    const Table& m_table;
};

} // namespace Ptv::Module
