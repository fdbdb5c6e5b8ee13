// map_attribute_in_place and weld_indexed_attribute.

#include "platform/meshproc/MeshOperations.h"

#include <cstring>
#include <functional>
#include <unordered_set>

namespace Ptv::MeshProc {

namespace {

// Hash of a row of values; -0.0 and 0.0 hash alike since they compare equal.
template <class T>
size_t hashMeshRow(std::span<const T> row)
{
    size_t seed = row.size();
    for (T value : row) {
        if constexpr (std::is_floating_point_v<T>) {
            if (value == T(0))
                value = T(0);
        }
        seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}

} // namespace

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
    if (from != AttributeElement::Vertex && from != AttributeElement::Facet && from != AttributeElement::Corner)
        throw Error("attribute " + std::string(name) + " cannot be mapped to an indexed attribute");
    visitValueType(base.get_value_type(), [&](auto tag) {
        using T = decltype(tag);
        const Attribute<T>& old = mesh.get_attribute<T>(id);
        auto indexed = std::make_unique<IndexedAttribute<T, uint32_t>>(old.get_usage(), old.get_num_channels());
        indexed->set_write_policy(old.get_write_policy());
        indexed->set_growth_policy(old.get_growth_policy());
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
            for (uint32_t f = 0; f < mesh.get_num_facets(); ++f)
                for (uint32_t c = mesh.get_facet_corner_begin(f); c < mesh.get_facet_corner_end(f); ++c)
                    indices[c] = f;
        }
        indexed->indices().assign(std::move(indices));
        if (corners > 0 && indexed->values().get_num_elements() == 0)
            indexed->values().resize_elements(1);
        mesh.replace_attribute(id, std::move(indexed));
    });
}

void weld_indexed_attribute(SurfaceMesh32f& mesh, AttributeId id, const WeldOptions& options)
{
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
        const size_t channels = values.get_num_channels();

        // Old row -> kept row, decided in order of first use by a corner.
        constexpr uint32_t unset = std::numeric_limits<uint32_t>::max();
        std::vector<uint32_t> remap(values.get_num_elements(), unset);
        std::vector<T> kept;
        kept.reserve(values.buffer().size());
        const auto keptRow = [&](uint32_t row) {
            return std::span<const T>(kept).subspan(size_t(row) * channels, channels);
        };
        const auto hash = [&](uint32_t row) { return hashMeshRow(keptRow(row)); };
        const auto equal = [&](uint32_t a, uint32_t b) {
            const auto ra = keptRow(a);
            const auto rb = keptRow(b);
            return std::equal(ra.begin(), ra.end(), rb.begin());
        };
        std::unordered_set<uint32_t, decltype(hash), decltype(equal)> rows(values.get_num_elements(), hash, equal);
        for (uint32_t& index : indices) {
            if (index >= remap.size())
                throw Error("index out of range in an indexed attribute");
            if (remap[index] == unset) {
                const auto row = values.get_row(index);
                const uint32_t candidate = uint32_t(kept.size() / channels);
                kept.insert(kept.end(), row.begin(), row.end());
                const auto [it, inserted] = rows.insert(candidate);
                if (!inserted)
                    kept.resize(kept.size() - channels);
                remap[index] = *it;
            }
            index = remap[index];
        }
        kept.shrink_to_fit();
        attribute.values().assign(std::move(kept));
    });
}

} // namespace Ptv::MeshProc
