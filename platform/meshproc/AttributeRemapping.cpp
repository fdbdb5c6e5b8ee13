// map_attribute_in_place and weld_indexed_attribute.

#include "platform/meshproc/MeshOperations.h"
#include "platform/meshproc/RowWelder.h"


namespace Ptv::MeshProc {


// Builds the replacement from the old rows plus one row index per corner, and swaps it in under
// the old id as the last step. Every explicit check comes before that swap, so a request refused
// here leaves the mesh as it was.
void map_attribute_in_place(SurfaceMesh32f& mesh, std::string_view name, AttributeElement element)
{
    if (element != AttributeElement::Indexed)
        throw Error("attributes can only be mapped to indexed attributes");
    const AttributeId id = mesh.get_attribute_id(name);
    if (id == invalid_attribute_id)
        throw Error("no attribute named " + std::string(name));
    const AttributeBase& base = mesh.get_attribute_base(id);
    const AttributeElement from = base.get_element_type();
    if (from == AttributeElement::Indexed)
        return;
    // Edge and Value attributes must stop here: the index branches below have no rule for them,
    // and the final else would number them as facets.
    if (from != AttributeElement::Vertex && from != AttributeElement::Facet && from != AttributeElement::Corner)
        throw Error("attribute " + std::string(name) + " cannot be mapped to an indexed attribute");
    visitValueType(base.get_value_type(), [&](auto tag) {
        using T = decltype(tag);
        const Attribute<T>& old = mesh.get_attribute<T>(id);
        auto indexed = std::make_unique<IndexedAttribute<T, uint32_t>>(old.get_usage(), old.get_num_channels());
        indexed->set_write_policy(old.get_write_policy());
        indexed->set_growth_policy(old.get_growth_policy());
        // The rows keep their order and duplicates, so an old row number is directly usable as an
        // index.
        indexed->values().assign(old.buffer());
        const uint32_t corners = mesh.get_num_corners();
        std::vector<uint32_t> indices(corners);
        if (from == AttributeElement::Vertex) {
            for (uint32_t c = 0; c < corners; ++c)
                indices[c] = mesh.get_corner_vertex(c);
        } else if (from == AttributeElement::Corner) {
            for (uint32_t c = 0; c < corners; ++c)
                indices[c] = c;
        } else {
            // Two triangles give the indices 0, 0, 0, 1, 1, 1.
            for (uint32_t f = 0; f < mesh.get_num_facets(); ++f)
                for (uint32_t c = mesh.get_facet_corner_begin(f); c < mesh.get_facet_corner_end(f); ++c)
                    indices[c] = f;
        }
        indexed->indices().assign(std::move(indices));
        // The indices need at least row 0 to point at.
        if (corners > 0 && indexed->values().get_num_elements() == 0)
            indexed->values().resize_elements(1);
        // Must stay last, since `old` and `base` refer to the attribute being replaced.
        mesh.replace_attribute(id, std::move(indexed));
    });
}

// Rewrites the indices in place during one pass over the corners. With rows A, B, A, C and indices
// 2, 1, 0, the result is rows A, B and indices 0, 1, 0; C is dropped because no corner reaches it.
void weld_indexed_attribute(SurfaceMesh32f& mesh, AttributeId id, const WeldOptions& options)
{
    // This tests whether a tolerance is set, not its value, so an explicit 0.0 throws too.
    if (options.epsilon_abs || options.epsilon_rel)
        throw Error("welding with tolerances is not supported");
    AttributeBase& base = mesh.ref_attribute_base(id);
    if (!base.is_indexed())
        throw Error("only indexed attributes can be welded");
    visitValueType(base.get_value_type(), [&](auto tag) {
        using T = decltype(tag);
        auto& attribute = mesh.ref_indexed_attribute<T>(id);
        const Attribute<T>& values = attribute.values();
        std::vector<uint32_t>& indices = attribute.indices().buffer();

        // Old row -> kept row, decided in order of first use by a corner.
        constexpr uint32_t unset = std::numeric_limits<uint32_t>::max();
        std::vector<uint32_t> remap(values.get_num_elements(), unset);
        RowWelder<T> welder(values.get_num_channels(), values.get_num_elements());
        for (uint32_t& index : indices) {
            if (index >= remap.size())
                throw Error("index out of range in an indexed attribute");
            // Each old row goes through the welder once; later corners using it take the
            // remembered number.
            if (remap[index] == unset)
                remap[index] = welder.insert(values.get_row(index));
            index = remap[index];
        }
        // The rows are replaced only after the loop, which still reads them through `values`.
        attribute.values().assign(welder.takeRows());
    });
}

} // namespace Ptv::MeshProc
