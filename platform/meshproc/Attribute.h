/*
 * Keeps attribute values in flat vectors, row after row, behind a base that does not depend on the
 * value type. The base tells what kind of data it is and can clone itself; the values are reached
 * through the typed classes. An indexed attribute is built from two plain ones, so a read goes
 * from corner to index to value row. Callers pass element and channel positions that are in range.
 * Spans, references and matrix maps into a buffer hold only until it is reallocated.
 */
#pragma once

#include "platform/meshproc/MeshTypes.h"

#include <Eigen/Core>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace Ptv::MeshProc {

/// What every attribute has, whatever its value type: the element it is
/// attached to, its usage, its channel count and its policies.
class AttributeBase
{
public:
    AttributeBase(AttributeElement element, AttributeUsage usage, size_t numChannels)
        : m_element(element)
        , m_usage(usage)
        , m_numChannels(numChannels)
    {
    }
    virtual ~AttributeBase() = default;

    virtual AttributeValueType get_value_type() const = 0;
    // The copy has the object's full type, its own buffers and the same policies.
    virtual std::unique_ptr<AttributeBase> clone() const = 0;

    AttributeElement get_element_type() const { return m_element; }
    AttributeUsage get_usage() const { return m_usage; }
    size_t get_num_channels() const { return m_numChannels; }
    bool is_indexed() const { return m_element == AttributeElement::Indexed; }

    AttributeWritePolicy get_write_policy() const { return m_writePolicy; }
    void set_write_policy(AttributeWritePolicy policy) { m_writePolicy = policy; }
    AttributeGrowthPolicy get_growth_policy() const { return m_growthPolicy; }
    void set_growth_policy(AttributeGrowthPolicy policy) { m_growthPolicy = policy; }

protected:
    // Copying is left to derived classes, so a copy through a base reference cannot slice off the
    // values; clone() serves that case.
    AttributeBase(const AttributeBase&) = default;
    AttributeBase& operator=(const AttributeBase&) = default;

private:
    AttributeElement m_element;
    AttributeUsage m_usage;
    size_t m_numChannels;
    AttributeWritePolicy m_writePolicy = AttributeWritePolicy::ErrorIfReadOnly;
    AttributeGrowthPolicy m_growthPolicy = AttributeGrowthPolicy::ErrorIfExternal;
};

/// Rows of `num_channels` values of type T, one row per element.
template <class T>
class Attribute : public AttributeBase
{
public:
    using ValueType = T;
    using RowMatrix = Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

    Attribute(AttributeElement element, AttributeUsage usage, size_t numChannels)
        : AttributeBase(element, usage, numChannels)
    {
        // With zero channels, get_num_elements() would divide by zero.
        if (numChannels == 0)
            throw Error("an attribute needs at least one channel");
    }

    AttributeValueType get_value_type() const override { return valueTypeOf<T>(); }
    std::unique_ptr<AttributeBase> clone() const override { return std::make_unique<Attribute>(*this); }

    size_t get_num_elements() const { return m_data.size() / get_num_channels(); }
    std::span<const T> get_all() const { return m_data; }
    std::span<T> ref_all() { return m_data; }
    std::span<const T> get_row(size_t element) const
    {
        // Rows lie end to end: with 3 channels, element 2 starts at value 6 and the span covers
        // values 6 to 8.
        return std::span<const T>(m_data).subspan(element * get_num_channels(), get_num_channels());
    }
    std::span<T> ref_row(size_t element)
    {
        return std::span<T>(m_data).subspan(element * get_num_channels(), get_num_channels());
    }
    const T& get(size_t element, size_t channel = 0) const { return m_data[element * get_num_channels() + channel]; }
    T& ref(size_t element, size_t channel = 0) { return m_data[element * get_num_channels() + channel]; }

    /// The buffer as a matrix of one row per element.
    Eigen::Map<const RowMatrix> matrix_view() const
    {
        // Maps the vector without copying it. The row-major type matches the buffer's layout;
        // Eigen's column-major default would mix channels of different elements.
        return Eigen::Map<const RowMatrix>(m_data.data(), Eigen::Index(get_num_elements()),
                                           Eigen::Index(get_num_channels()));
    }
    Eigen::Map<RowMatrix> ref_matrix_view()
    {
        return Eigen::Map<RowMatrix>(m_data.data(), Eigen::Index(get_num_elements()), Eigen::Index(get_num_channels()));
    }

    /// Grows (with zeros) or shrinks to `count` elements.
    void resize_elements(size_t count) { m_data.resize(count * get_num_channels(), T(0)); }
    void reserve_elements(size_t count) { m_data.reserve(count * get_num_channels()); }
    // Adds one element when the span holds one value per channel. The span must not point into
    // this same buffer, which may move as it grows.
    void insert_row(std::span<const T> row) { m_data.insert(m_data.end(), row.begin(), row.end()); }
    // The element count follows from the new length, which must be a multiple of the channel
    // count: 12 values at 3 channels make 4 elements.
    void assign(std::vector<T> values) { m_data = std::move(values); }
    /// The buffer itself, for operations that rebuild it.
    std::vector<T>& buffer() { return m_data; }
    const std::vector<T>& buffer() const { return m_data; }

private:
    std::vector<T> m_data;
};

/// A value buffer and one value index per corner.
template <class T, class Index>
class IndexedAttribute : public AttributeBase
{
public:
    using ValueType = T;

    // The value rows take the attribute's channel count, while a corner holds a single index. Both
    // buffers start empty, and zero channels is refused by the constructor of the values.
    IndexedAttribute(AttributeUsage usage, size_t numChannels)
        : AttributeBase(AttributeElement::Indexed, usage, numChannels)
        , m_values(AttributeElement::Value, usage, numChannels)
        , m_indices(AttributeElement::Corner, AttributeUsage::VertexIndex, 1)
    {
    }

    AttributeValueType get_value_type() const override { return valueTypeOf<T>(); }
    std::unique_ptr<AttributeBase> clone() const override { return std::make_unique<IndexedAttribute>(*this); }

    const Attribute<T>& values() const { return m_values; }
    Attribute<T>& values() { return m_values; }
    const Attribute<Index>& indices() const { return m_indices; }
    Attribute<Index>& indices() { return m_indices; }

    /// The value row of a corner.
    std::span<const T> get_corner_row(size_t corner) const { return m_values.get_row(m_indices.get(corner)); }

private:
    Attribute<T> m_values;
    // Corners may share a value row: with indices 0, 1, 0, corners 0 and 2 both read row 0, so
    // writing to that row changes both.
    Attribute<Index> m_indices;
};

} // namespace Ptv::MeshProc
