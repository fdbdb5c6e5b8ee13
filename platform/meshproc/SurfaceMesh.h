#pragma once

#include "platform/meshproc/Attribute.h"
#include "platform/meshproc/MeshTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Ptv::MeshProc {

/// A surface mesh: vertex positions, facets of any size (each a run of
/// corners, each corner naming a vertex) and named attributes attached to
/// vertices, facets, corners or indexed through a per-corner index buffer.
/// Attribute ids stay valid until their attribute is deleted; ids of
/// deleted attributes are not reused.
///
/// Only SurfaceMesh<float, uint32_t> is built.
template <class Scalar, class Index>
class SurfaceMesh
{
public:
    explicit SurfaceMesh(Index dimension = 3);
    SurfaceMesh(const SurfaceMesh& other);
    SurfaceMesh& operator=(const SurfaceMesh& other);
    SurfaceMesh(SurfaceMesh&&) noexcept = default;
    SurfaceMesh& operator=(SurfaceMesh&&) noexcept = default;
    ~SurfaceMesh() = default;

    Index get_dimension() const { return m_dimension; }
    Index get_num_vertices() const { return Index(m_positions.size() / m_dimension); }
    Index get_num_facets() const { return Index(m_facetOffsets.size() - 1); }
    Index get_num_corners() const { return Index(m_cornerToVertex.size()); }

    /// Appends `count` vertices from `count * dimension` coordinates (zeros
    /// when empty).
    void add_vertices(Index count, std::span<const Scalar> coordinates = {});
    void add_vertex(std::span<const Scalar> position) { add_vertices(1, position); }
    std::span<const Scalar> get_position(Index vertex) const;
    std::span<Scalar> ref_position(Index vertex);
    std::span<const Scalar> get_vertex_to_position() const { return m_positions; }

    /// Appends a facet; every vertex must exist.
    void add_polygon(std::span<const Index> vertices);
    void add_triangle(Index a, Index b, Index c);
    /// Appends facets of the given sizes from the concatenated vertex lists.
    void add_hybrid(std::span<const Index> sizes, std::span<const Index> vertices);
    /// Reserves room for facets and corners before a run of additions.
    void reserve_facets(size_t facets, size_t corners);

    Index get_facet_size(Index facet) const { return m_facetOffsets[facet + 1] - m_facetOffsets[facet]; }
    Index get_facet_corner_begin(Index facet) const { return m_facetOffsets[facet]; }
    Index get_facet_corner_end(Index facet) const { return m_facetOffsets[facet + 1]; }
    Index get_corner_vertex(Index corner) const { return m_cornerToVertex[corner]; }
    Index get_corner_facet(Index corner) const;
    std::span<const Index> get_facet_vertices(Index facet) const;
    std::span<const Index> get_corner_to_vertex() const { return m_cornerToVertex; }
    std::span<const Index> get_facet_offsets() const { return m_facetOffsets; }
    /// True when every facet has three corners (an empty mesh included).
    bool is_triangle_mesh() const;

    /// Replaces the facets. `cornerSource[c]` is the old corner the new
    /// corner c comes from and `facetSource[f]` the old facet the new facet f
    /// comes from: corner and indexed attributes follow the corners, facet
    /// attributes the facets.
    void replace_facets(std::vector<Index> facetOffsets, std::vector<Index> cornerToVertex,
                        std::span<const Index> cornerSource, std::span<const Index> facetSource);

    /// Creates an attribute. Vertex, facet and corner attributes take one
    /// row per element from `initialValues` (zeros when empty); an indexed
    /// attribute takes its values as they are and one index per corner
    /// from `initialIndices` (zeros when empty); a value attribute takes its
    /// values as they are. Names beginning with "$" are reserved.
    template <class T>
    AttributeId create_attribute(std::string_view name, AttributeElement element,
                                 AttributeUsage usage = AttributeUsage::Vector, size_t numChannels = 1,
                                 std::span<const T> initialValues = {}, std::span<const Index> initialIndices = {},
                                 AttributeCreatePolicy policy = AttributeCreatePolicy::ErrorIfReserved);

    bool has_attribute(std::string_view name) const;
    /// The id of the attribute; `invalid_attribute_id` when there is none.
    AttributeId get_attribute_id(std::string_view name) const;
    const std::string& get_attribute_name(AttributeId id) const;
    void delete_attribute(std::string_view name, AttributeDeletePolicy policy = AttributeDeletePolicy::ErrorIfReserved);
    bool is_attribute_indexed(AttributeId id) const { return get_attribute_base(id).is_indexed(); }

    const AttributeBase& get_attribute_base(AttributeId id) const;
    AttributeBase& ref_attribute_base(AttributeId id);
    /// Replaces the attribute of an id, keeping its name (used by
    /// operations that change an attribute's element in place).
    void replace_attribute(AttributeId id, std::unique_ptr<AttributeBase> attribute);
    /// Stores an attribute under the name: a new id, or the id of the
    /// attribute of that name, which it replaces. The attribute must fit
    /// the mesh's element counts.
    AttributeId set_attribute(std::string_view name, std::unique_ptr<AttributeBase> attribute);

    template <class T>
    const Attribute<T>& get_attribute(AttributeId id) const
    {
        return typed<const Attribute<T>>(get_attribute_base(id));
    }
    template <class T>
    Attribute<T>& ref_attribute(AttributeId id)
    {
        return typed<Attribute<T>>(ref_attribute_base(id));
    }
    template <class T>
    const Attribute<T>& get_attribute(std::string_view name) const
    {
        return get_attribute<T>(existingId(name));
    }
    template <class T>
    Attribute<T>& ref_attribute(std::string_view name)
    {
        return ref_attribute<T>(existingId(name));
    }
    template <class T>
    const IndexedAttribute<T, Index>& get_indexed_attribute(AttributeId id) const
    {
        return typed<const IndexedAttribute<T, Index>>(get_attribute_base(id));
    }
    template <class T>
    IndexedAttribute<T, Index>& ref_indexed_attribute(AttributeId id)
    {
        return typed<IndexedAttribute<T, Index>>(ref_attribute_base(id));
    }
    template <class T>
    const IndexedAttribute<T, Index>& get_indexed_attribute(std::string_view name) const
    {
        return get_indexed_attribute<T>(existingId(name));
    }

    /// Calls `f(id)` for every attribute, in increasing id order.
    template <class F>
    void seq_foreach_attribute_id(F&& f) const
    {
        for (AttributeId id = 0; id < AttributeId(m_attributes.size()); ++id)
            if (m_attributes[id])
                f(id);
    }

    /// The element count an attribute of the element must have (the corner
    /// count for indexed index buffers; 0 for value attributes).
    size_t element_count(AttributeElement element) const;

private:
    AttributeId existingId(std::string_view name) const;
    AttributeId addAttribute(std::string_view name, std::unique_ptr<AttributeBase> attribute,
                             AttributeCreatePolicy policy);
    void resizeAttributes(AttributeElement element, size_t count);
    template <class A, class B>
    static A& typed(B& base)
    {
        auto* attribute = dynamic_cast<A*>(&base);
        if (!attribute)
            throw Error("attribute accessed with the wrong value type or element");
        return *attribute;
    }

    Index m_dimension;
    std::vector<Scalar> m_positions;
    std::vector<Index> m_facetOffsets{0};
    std::vector<Index> m_cornerToVertex;
    std::vector<std::unique_ptr<AttributeBase>> m_attributes;
    std::vector<std::string> m_names;
    std::unordered_map<std::string, AttributeId> m_ids;
};

using SurfaceMesh32f = SurfaceMesh<float, uint32_t>;

template <class Scalar, class Index>
template <class T>
AttributeId SurfaceMesh<Scalar, Index>::create_attribute(std::string_view name, AttributeElement element,
                                                         AttributeUsage usage, size_t numChannels,
                                                         std::span<const T> initialValues,
                                                         std::span<const Index> initialIndices,
                                                         AttributeCreatePolicy policy)
{
    if (element == AttributeElement::Edge)
        throw Error("edge attributes are not supported");
    if (element == AttributeElement::Indexed) {
        auto attribute = std::make_unique<IndexedAttribute<T, Index>>(usage, numChannels);
        if (initialValues.size() % numChannels != 0)
            throw Error("initial values of attribute " + std::string(name) + " are not whole rows");
        attribute->values().assign(std::vector<T>(initialValues.begin(), initialValues.end()));
        const size_t corners = get_num_corners();
        if (!initialIndices.empty() && initialIndices.size() != corners)
            throw Error("initial indices of attribute " + std::string(name) + " do not match the corners");
        const size_t valueCount = attribute->values().get_num_elements();
        for (Index index : initialIndices)
            if (size_t(index) >= valueCount)
                throw Error("initial index out of range in attribute " + std::string(name));
        if (initialIndices.empty())
            attribute->indices().resize_elements(corners);
        else
            attribute->indices().assign(std::vector<Index>(initialIndices.begin(), initialIndices.end()));
        if (corners > 0 && valueCount == 0)
            attribute->values().resize_elements(1);
        return addAttribute(name, std::move(attribute), policy);
    }
    auto attribute = std::make_unique<Attribute<T>>(element, usage, numChannels);
    if (element == AttributeElement::Value) {
        if (initialValues.size() % numChannels != 0)
            throw Error("initial values of attribute " + std::string(name) + " are not whole rows");
        attribute->assign(std::vector<T>(initialValues.begin(), initialValues.end()));
    } else {
        const size_t count = element_count(element);
        if (initialValues.empty())
            attribute->resize_elements(count);
        else if (initialValues.size() != count * numChannels)
            throw Error("initial values of attribute " + std::string(name) + " do not match the elements");
        else
            attribute->assign(std::vector<T>(initialValues.begin(), initialValues.end()));
    }
    return addAttribute(name, std::move(attribute), policy);
}

} // namespace Ptv::MeshProc
