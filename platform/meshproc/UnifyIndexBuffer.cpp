// unify_index_buffer: one vertex per distinct (vertex, kept value indices).

#include "platform/meshproc/MeshOperations.h"
#include "platform/meshproc/RowWelder.h"

#include <algorithm>

namespace Ptv::MeshProc {

namespace {

// Gathers row source[i] of the attribute as output row i, channels kept together. With two
// channels and source {3, 0, 3}, out receives six values: row 3, row 0, row 3 again. Repeated rows
// let one old vertex feed several new ones.
template <class T>
void copyUnifiedRows(const Attribute<T>& from, std::span<const uint32_t> source, std::vector<T>& out)
{
    const size_t channels = from.get_num_channels();
    out.reserve(source.size() * channels);
    for (uint32_t row : source) {
        const auto values = from.get_row(row);
        out.insert(out.end(), values.begin(), values.end());
    }
}

} // namespace

SurfaceMesh32f unify_index_buffer(const SurfaceMesh32f& mesh, std::span<const AttributeId> keep)
{
    // The kept indexed attributes, each once, in id order.
    std::vector<AttributeId> kept;
    // Ids of attributes that are not indexed are ignored here; their data is carried over later
    // whether or not they were listed.
    for (AttributeId id : keep)
        if (mesh.is_attribute_indexed(id))
            kept.push_back(id);
    // Sorting lets std::unique drop repeated ids, and the std::binary_search further down depends
    // on the same order.
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());

    const uint32_t corners = mesh.get_num_corners();
    // Each corner's key, its vertex and the value index of each kept
    // attribute, becomes a new vertex the first time it is seen.
    std::vector<std::span<const uint32_t>> keptIndices;
    for (AttributeId id : kept)
        visitValueType(mesh.get_attribute_base(id).get_value_type(), [&](auto tag) {
            keptIndices.push_back(mesh.get_indexed_attribute<decltype(tag)>(id).indices().get_all());
        });
    // The key is one column wider than the kept list, because column 0 holds the vertex. With
    // nothing kept, corners merge by vertex alone.
    RowWelder<uint32_t> keys(kept.size() + 1, mesh.get_num_vertices());
    std::vector<uint32_t> key(kept.size() + 1);
    std::vector<uint32_t> newVertexOfCorner(corners);
    std::vector<uint32_t> representative; // a corner of each new vertex
    representative.reserve(mesh.get_num_vertices());
    for (uint32_t c = 0; c < corners; ++c) {
        key[0] = mesh.get_corner_vertex(c);
        for (size_t k = 0; k < keptIndices.size(); ++k)
            key[k + 1] = keptIndices[k][c];
        const uint32_t vertex = keys.insert(key);
        // This relies on insert numbering distinct keys from 0 in order of first appearance, so a
        // result equal to the current count means a new key. If corners at vertex 1 carry value
        // indices 5, 7, 5, the first two make new vertices and the third reuses the first.
        if (vertex == representative.size())
            representative.push_back(c);
        newVertexOfCorner[c] = vertex;
    }
    keys.takeRows();
    // Vertices no corner uses are kept after the others.
    std::vector<char> used(mesh.get_num_vertices(), 0);
    for (uint32_t c = 0; c < corners; ++c)
        used[mesh.get_corner_vertex(c)] = 1;
    std::vector<uint32_t> vertexSource;
    vertexSource.reserve(representative.size());
    for (uint32_t c : representative)
        vertexSource.push_back(mesh.get_corner_vertex(c));
    // Appending after the representatives keeps the numbers in newVertexOfCorner valid: entry i of
    // vertexSource is the old vertex behind new vertex i.
    for (uint32_t v = 0; v < mesh.get_num_vertices(); ++v)
        if (!used[v])
            vertexSource.push_back(v);

    SurfaceMesh32f result(mesh.get_dimension());
    std::vector<float> positions;
    positions.reserve(vertexSource.size() * mesh.get_dimension());
    for (uint32_t v : vertexSource) {
        const auto p = mesh.get_position(v);
        positions.insert(positions.end(), p.begin(), p.end());
    }
    result.add_vertices(uint32_t(vertexSource.size()), positions);
    std::vector<uint32_t> sizes(mesh.get_num_facets());
    for (uint32_t f = 0; f < mesh.get_num_facets(); ++f)
        sizes[f] = mesh.get_facet_size(f);
    // Facets and corners keep their number and order; only the vertex each corner points to
    // changes. That is why facet and corner attributes can be copied below without remapping.
    result.add_hybrid(sizes, newVertexOfCorner);

    mesh.seq_foreach_attribute_id([&](AttributeId id) {
        const AttributeBase& base = mesh.get_attribute_base(id);
        const std::string& name = mesh.get_attribute_name(id);
        const bool isKept = std::binary_search(kept.begin(), kept.end(), id);
        // An indexed attribute outside the kept list is dropped: corners that share a new vertex
        // may disagree on its value.
        if (base.is_indexed() && !isKept)
            return;
        visitValueType(base.get_value_type(), [&](auto tag) {
            using T = decltype(tag);
            std::vector<T> values;
            AttributeElement element = base.get_element_type();
            if (base.is_indexed()) {
                const auto& indexed = mesh.get_indexed_attribute<T>(id);
                std::vector<uint32_t> rows;
                rows.reserve(vertexSource.size());
                // Corners merged into one new vertex have the same value index for a kept
                // attribute, since that index is in the key, so any one of them can supply the
                // row.
                for (uint32_t c : representative)
                    rows.push_back(indexed.indices().get(c));
                // Unused vertices have no corner: they take value row 0.
                rows.resize(vertexSource.size(), 0);
                if (indexed.values().get_num_elements() == 0 && !rows.empty())
                    throw Error("indexed attribute " + name + " has no values");
                copyUnifiedRows(indexed.values(), rows, values);
                element = AttributeElement::Vertex;
            } else if (element == AttributeElement::Vertex) {
                copyUnifiedRows(mesh.get_attribute<T>(id), vertexSource, values);
            } else {
                values = mesh.get_attribute<T>(id).buffer();
            }
            const AttributeId created = result.template create_attribute<T>(
                name, element, base.get_usage(), base.get_num_channels(), values, {},
                AttributeCreatePolicy::Force);
            result.ref_attribute_base(created).set_write_policy(base.get_write_policy());
            result.ref_attribute_base(created).set_growth_policy(base.get_growth_policy());
        });
    });
    return result;
}

} // namespace Ptv::MeshProc
