#pragma once

#include "iray/types/Data.h"
#include "iray/types/MDLTypeArray.h"

namespace Ptv::IRay {

/// An array value: one element per position, made through the data
/// factory. A fixed-size array holds its type's size and never changes its
/// count; a deferred-size array starts empty and changes its count through
/// `resize` (or a parse).
class MDLArray final : public Data
{
public:
    MDLArray(DataFactory factory, std::shared_ptr<MDLTypeArray> type);

    /// Empty when the type is not an array type.
    static std::shared_ptr<MDLArray> create(DataFactory factory, const Type::SPtr& type);

    /// False, changing nothing, for a new count of a fixed-size array, for
    /// a count of elements that would hold more than `MaxTypeValues` values
    /// and for a count that memory cannot hold; a growing array gets the
    /// data factory's defaults (empty where none can be made).
    bool resize(std::uint64_t count);
    /// Whether `count` elements of the element type hold at most
    /// `MaxTypeValues` values, the most a value of an array type may.
    bool holdsWithinBounds(std::uint64_t count) const;

    /// The elements; callers may read and assign them by position.
    DataList& getElements() { return m_elements; }
    const DataList& getElements() const { return m_elements; }
    const std::shared_ptr<MDLTypeArray>& getArrayType() const { return m_arrayType; }
    const DataFactory& getDataFactory() const { return m_factory; }

    /// Resets every element; the count stays.
    void reset() override;
    /// Each element's text in brackets: "[1][-2][3]".
    std::string toString() const override;
    /// A sequence of bracket groups, one per element. The text is parsed
    /// into a copy that replaces the elements only when every group parsed;
    /// a malformed text, a count a fixed-size array cannot take or an
    /// element refusing its text change nothing and answer false.
    bool fromString(const std::string& text) override;
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override;
    SPtr clone() const override;

private:
    MDLArray(DataFactory factory, std::shared_ptr<MDLTypeArray> type, DataList elements);
    void resizeList(DataList& elements, std::uint64_t count) const;
    std::shared_ptr<MDLArray> copyWithType(std::shared_ptr<MDLTypeArray> type) const;

    DataFactory m_factory;
    std::shared_ptr<MDLTypeArray> m_arrayType;
    DataList m_elements;
};

} // namespace Ptv::IRay
