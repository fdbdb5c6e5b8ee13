/*
 * Keeps a polygon mesh in flat arrays and holds its attributes in step with them. Facet f owns the
 * corners from m_facetOffsets[f] up to m_facetOffsets[f + 1], and each corner names a vertex.
 * Appending vertices or facets first grows these arrays and then resizes the attributes, whose
 * counts are read from the arrays; replace_facets instead rebuilds attribute rows from old ones.
 * Attributes are found from name to id through m_ids and from id to slot in m_attributes, where a
 * deleted attribute leaves a null slot that loops must skip.
 */
#include "platform/meshproc/SurfaceMesh.h"

#include <algorithm>

namespace Ptv::MeshProc {

namespace {

// Gathers the rows `source[i]` of an attribute into a new buffer.
template <class T, class Index>
void gatherMeshRows(Attribute<T>& attribute, std::span<const Index> source)
{
    const size_t channels = attribute.get_num_channels();
    // A reference to the attribute's own buffer, so the result is built in a separate vector:
    // `source` may repeat, drop or reorder rows, and writing in place could overwrite a row still
    // to be read.
    const std::vector<T>& old = attribute.buffer();
    std::vector<T> gathered;
    gathered.reserve(source.size() * channels);
    for (Index from : source) {
        // Rows are `channels` values long: with 2 channels, source {2, 0} copies values 4 and 5,
        // then 0 and 1. Nothing is range-checked here; replace_facets checks the sources
        // beforehand.
        const auto first = old.begin() + std::ptrdiff_t(size_t(from) * channels);
        gathered.insert(gathered.end(), first, first + std::ptrdiff_t(channels));
    }
    attribute.assign(std::move(gathered));
}

} // namespace

template <class Scalar, class Index>
SurfaceMesh<Scalar, Index>::SurfaceMesh(Index dimension)
    : m_dimension(dimension)
{
    // get_num_vertices divides by the dimension, so zero has to be refused here.
    if (dimension == 0)
        throw Error("a mesh needs at least one dimension");
}

// Written out because the attributes are held by unique_ptr, which can't be copied; each one is
// cloned instead, so the two meshes share no attribute.
template <class Scalar, class Index>
SurfaceMesh<Scalar, Index>::SurfaceMesh(const SurfaceMesh& other)
    : m_dimension(other.m_dimension)
    , m_positions(other.m_positions)
    , m_facetOffsets(other.m_facetOffsets)
    , m_cornerToVertex(other.m_cornerToVertex)
    , m_names(other.m_names)
    , m_ids(other.m_ids)
{
    m_attributes.reserve(other.m_attributes.size());
    // Null slots of deleted attributes are copied as null, not left out, since an id is a position
    // in this vector and the copied m_names and m_ids rely on the same positions.
    for (const auto& attribute : other.m_attributes)
        m_attributes.push_back(attribute ? attribute->clone() : nullptr);
}

template <class Scalar, class Index>
SurfaceMesh<Scalar, Index>& SurfaceMesh<Scalar, Index>::operator=(const SurfaceMesh& other)
{
    if (this != &other) {
        // The copy is completed before anything is moved in, so an exception while cloning leaves
        // this mesh as it was.
        SurfaceMesh copy(other);
        *this = std::move(copy);
    }
    return *this;
}

template <class Scalar, class Index>
void SurfaceMesh<Scalar, Index>::add_vertices(Index count, std::span<const Scalar> coordinates)
{
    // Widened before multiplying, so that the product isn't cut to the 32 bits of Index.
    const size_t values = size_t(count) * m_dimension;
    if (!coordinates.empty() && coordinates.size() != values)
        throw Error("vertex coordinates do not match the vertex count");
    if (coordinates.empty())
        m_positions.resize(m_positions.size() + values, Scalar(0));
    else
        m_positions.insert(m_positions.end(), coordinates.begin(), coordinates.end());
    // Has to follow the growth of m_positions, from which get_num_vertices is derived.
    resizeAttributes(AttributeElement::Vertex, get_num_vertices());
}

template <class Scalar, class Index>
std::span<const Scalar> SurfaceMesh<Scalar, Index>::get_position(Index vertex) const
{
    // The vertex must exist, as subspan doesn't check it. The span looks into m_positions, so
    // adding vertices may invalidate it.
    return std::span<const Scalar>(m_positions).subspan(size_t(vertex) * m_dimension, m_dimension);
}

template <class Scalar, class Index>
std::span<Scalar> SurfaceMesh<Scalar, Index>::ref_position(Index vertex)
{
    return std::span<Scalar>(m_positions).subspan(size_t(vertex) * m_dimension, m_dimension);
}

template <class Scalar, class Index>
void SurfaceMesh<Scalar, Index>::add_polygon(std::span<const Index> vertices)
{
    // The facet becomes a batch of one. An empty vertex list gives size 0, which add_hybrid
    // refuses.
    const Index size = Index(vertices.size());
    add_hybrid(std::span<const Index>(&size, 1), vertices);
}

template <class Scalar, class Index>
void SurfaceMesh<Scalar, Index>::add_triangle(Index a, Index b, Index c)
{
    const Index vertices[] = {a, b, c};
    add_polygon(vertices);
}

template <class Scalar, class Index>
void SurfaceMesh<Scalar, Index>::add_hybrid(std::span<const Index> sizes, std::span<const Index> vertices)
{
    // All checks run before the first write, so refused input leaves the mesh unchanged.
    size_t total = 0;
    for (Index size : sizes) {
        if (size == 0)
            throw Error("a facet needs at least one corner");
        total += size;
    }
    if (total != vertices.size())
        throw Error("facet sizes do not match the corner count");
    // Offsets are stored as Index and the last one equals the corner count, so this bound keeps
    // the additions below from wrapping.
    if (m_cornerToVertex.size() + total > size_t(std::numeric_limits<Index>::max()))
        throw Error("too many corners for the index type");
    const Index vertexCount = get_num_vertices();
    for (Index vertex : vertices)
        if (vertex >= vertexCount)
            throw Error("a facet names a vertex that does not exist");
    m_cornerToVertex.insert(m_cornerToVertex.end(), vertices.begin(), vertices.end());
    m_facetOffsets.reserve(m_facetOffsets.size() + sizes.size());
    // Each new offset is the previous end plus the size: offsets {0, 3} with sizes {4, 3} become
    // {0, 3, 7, 10}. The leading 0 makes back() valid for the first facet.
    for (Index size : sizes)
        m_facetOffsets.push_back(m_facetOffsets.back() + size);
    resizeAttributes(AttributeElement::Facet, get_num_facets());
    resizeAttributes(AttributeElement::Corner, get_num_corners());
}

template <class Scalar, class Index>
void SurfaceMesh<Scalar, Index>::reserve_facets(size_t facets, size_t corners)
{
    // Both counts are additional to what the mesh holds already, not totals.
    m_facetOffsets.reserve(m_facetOffsets.size() + facets);
    m_cornerToVertex.reserve(m_cornerToVertex.size() + corners);
}

template <class Scalar, class Index>
Index SurfaceMesh<Scalar, Index>::get_corner_facet(Index corner) const
{
    // Finds the first offset greater than the corner; the facet is the one before it. With offsets
    // {0, 3, 7}, corner 3 stops at the 7 (position 2) and gives facet 1. This needs ascending
    // offsets and a corner below the corner count.
    const auto it = std::upper_bound(m_facetOffsets.begin(), m_facetOffsets.end(), corner);
    return Index(it - m_facetOffsets.begin() - 1);
}

template <class Scalar, class Index>
std::span<const Index> SurfaceMesh<Scalar, Index>::get_facet_vertices(Index facet) const
{
    return std::span<const Index>(m_cornerToVertex).subspan(m_facetOffsets[facet], get_facet_size(facet));
}

template <class Scalar, class Index>
bool SurfaceMesh<Scalar, Index>::is_triangle_mesh() const
{
    for (size_t f = 0; f + 1 < m_facetOffsets.size(); ++f)
        if (m_facetOffsets[f + 1] - m_facetOffsets[f] != 3)
            return false;
    return true;
}

template <class Scalar, class Index>
void SurfaceMesh<Scalar, Index>::replace_facets(std::vector<Index> facetOffsets, std::vector<Index> cornerToVertex,
                                                std::span<const Index> cornerSource,
                                                std::span<const Index> facetSource)
{
    // Offsets {0} with the other three empty pass, which removes all facets.
    if (facetOffsets.empty() || facetOffsets.front() != 0 || facetOffsets.back() != cornerToVertex.size()
        || cornerSource.size() != cornerToVertex.size() || facetSource.size() + 1 != facetOffsets.size())
        throw Error("replacement facets are inconsistent");
    const Index oldCorners = get_num_corners();
    const Index oldFacets = get_num_facets();
    // gatherMeshRows reads at these positions unchecked, so both source lists are verified before
    // any attribute is changed.
    for (Index c : cornerSource)
        if (c >= oldCorners)
            throw Error("replacement corner source out of range");
    for (Index f : facetSource)
        if (f >= oldFacets)
            throw Error("replacement facet source out of range");
    for (auto& attribute : m_attributes) {
        if (!attribute)
            continue;
        // Turns the runtime value type into a compile-time T through the type of `tag`; the static
        // casts below depend on it matching the attribute's real type.
        visitValueType(attribute->get_value_type(), [&](auto tag) {
            using T = decltype(tag);
            switch (attribute->get_element_type()) {
            case AttributeElement::Facet:
                gatherMeshRows(static_cast<Attribute<T>&>(*attribute), facetSource);
                break;
            case AttributeElement::Corner:
                gatherMeshRows(static_cast<Attribute<T>&>(*attribute), cornerSource);
                break;
            case AttributeElement::Indexed:
                // Only the per-corner indices move. The value rows stay as they are, so some may
                // no longer be referenced.
                gatherMeshRows(static_cast<IndexedAttribute<T, Index>&>(*attribute).indices(), cornerSource);
                break;
            // Vertex and value attributes don't depend on the facets and keep their rows.
            default:
                break;
            }
        });
    }
    m_facetOffsets = std::move(facetOffsets);
    m_cornerToVertex = std::move(cornerToVertex);
}

template <class Scalar, class Index>
bool SurfaceMesh<Scalar, Index>::has_attribute(std::string_view name) const
{
    return m_ids.find(std::string(name)) != m_ids.end();
}

template <class Scalar, class Index>
AttributeId SurfaceMesh<Scalar, Index>::get_attribute_id(std::string_view name) const
{
    const auto it = m_ids.find(std::string(name));
    return it == m_ids.end() ? invalid_attribute_id : it->second;
}

template <class Scalar, class Index>
AttributeId SurfaceMesh<Scalar, Index>::existingId(std::string_view name) const
{
    const AttributeId id = get_attribute_id(name);
    if (id == invalid_attribute_id)
        throw Error("no attribute named " + std::string(name));
    return id;
}

template <class Scalar, class Index>
const std::string& SurfaceMesh<Scalar, Index>::get_attribute_name(AttributeId id) const
{
    // Called only for its exception: an unknown or deleted id must not reach m_names.
    get_attribute_base(id);
    return m_names[id];
}

template <class Scalar, class Index>
void SurfaceMesh<Scalar, Index>::delete_attribute(std::string_view name, AttributeDeletePolicy policy)
{
    if (policy == AttributeDeletePolicy::ErrorIfReserved && name.starts_with('$'))
        throw Error("attribute name is reserved: " + std::string(name));
    const AttributeId id = existingId(name);
    // The slot is emptied rather than erased, since erasing would shift the ids of later
    // attributes.
    m_attributes[id].reset();
    m_names[id].clear();
    m_ids.erase(std::string(name));
}

template <class Scalar, class Index>
const AttributeBase& SurfaceMesh<Scalar, Index>::get_attribute_base(AttributeId id) const
{
    // The range test comes first, so that an id past the end never indexes the vector.
    if (id >= m_attributes.size() || !m_attributes[id])
        throw Error("no attribute of id " + std::to_string(id));
    return *m_attributes[id];
}

template <class Scalar, class Index>
AttributeBase& SurfaceMesh<Scalar, Index>::ref_attribute_base(AttributeId id)
{
    if (id >= m_attributes.size() || !m_attributes[id])
        throw Error("no attribute of id " + std::to_string(id));
    return *m_attributes[id];
}

template <class Scalar, class Index>
void SurfaceMesh<Scalar, Index>::replace_attribute(AttributeId id, std::unique_ptr<AttributeBase> attribute)
{
    // Called for its check that the id is live. The new attribute's element count isn't checked,
    // so the caller must supply one that fits.
    ref_attribute_base(id);
    if (!attribute)
        throw Error("no replacement attribute");
    m_attributes[id] = std::move(attribute);
}

template <class Scalar, class Index>
AttributeId SurfaceMesh<Scalar, Index>::set_attribute(std::string_view name, std::unique_ptr<AttributeBase> attribute)
{
    if (!attribute)
        throw Error("no attribute to store");
    const AttributeId id = get_attribute_id(name);
    // A new name goes through the reserved-name check, so a "$" attribute can be replaced here but
    // not created.
    if (id == invalid_attribute_id)
        return addAttribute(name, std::move(attribute), AttributeCreatePolicy::ErrorIfReserved);
    m_attributes[id] = std::move(attribute);
    return id;
}

template <class Scalar, class Index>
size_t SurfaceMesh<Scalar, Index>::element_count(AttributeElement element) const
{
    switch (element) {
    case AttributeElement::Vertex:
        return get_num_vertices();
    case AttributeElement::Facet:
        return get_num_facets();
    case AttributeElement::Corner:
    // An indexed attribute has one index per corner, whatever the number of its values.
    case AttributeElement::Indexed:
        return get_num_corners();
    default:
        return 0;
    }
}

template <class Scalar, class Index>
AttributeId SurfaceMesh<Scalar, Index>::addAttribute(std::string_view name, std::unique_ptr<AttributeBase> attribute,
                                                     AttributeCreatePolicy policy)
{
    if (name.empty())
        throw Error("an attribute needs a name");
    if (policy == AttributeCreatePolicy::ErrorIfReserved && name.starts_with('$'))
        throw Error("attribute name is reserved: " + std::string(name));
    if (has_attribute(name))
        throw Error("attribute exists already: " + std::string(name));
    // The id is the next slot. m_attributes and m_names grow together and are never shortened,
    // which keeps ids unique after deletions.
    const AttributeId id = AttributeId(m_attributes.size());
    m_attributes.push_back(std::move(attribute));
    m_names.emplace_back(name);
    m_ids.emplace(std::string(name), id);
    return id;
}

template <class Scalar, class Index>
void SurfaceMesh<Scalar, Index>::resizeAttributes(AttributeElement element, size_t count)
{
    for (auto& attribute : m_attributes) {
        if (!attribute)
            continue;
        const AttributeElement kind = attribute->get_element_type();
        // Indexed attributes have no pass of their own: they're resized with the corner
        // attributes.
        if (kind != element && !(element == AttributeElement::Corner && kind == AttributeElement::Indexed))
            continue;
        visitValueType(attribute->get_value_type(), [&](auto tag) {
            using T = decltype(tag);
            if (kind == AttributeElement::Indexed) {
                auto& indexed = static_cast<IndexedAttribute<T, Index>&>(*attribute);
                indexed.indices().resize_elements(count);
                // New corners point at value 0, which must exist.
                if (count > 0 && indexed.values().get_num_elements() == 0)
                    indexed.values().resize_elements(1);
            }
            else
                static_cast<Attribute<T>&>(*attribute).resize_elements(count);
        });
    }
}

// The member definitions are visible only in this source file, so other files link against this
// instantiation. create_attribute is a template of its own over T and is therefore defined in the
// header.
template class SurfaceMesh<float, uint32_t>;

} // namespace Ptv::MeshProc
