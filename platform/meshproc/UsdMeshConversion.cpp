/*
 * Converts a polygon mesh between USD and SurfaceMesh32f in both directions. Reading builds points
 * and faces first, collects normals and primvars into ReadAttribute records, then adds each one by
 * trying the supported array types in turn; that order matters because value counts are checked
 * against the finished topology. Writing gathers WriteAttribute records from the mesh attributes
 * before the first value is set on the prim. Inconsistent counts and indices raise Error when
 * reading, whereas writing reports failed steps through its return value and leaves out attributes
 * with no USD form.
 */
#include "platform/meshproc/UsdMeshConversion.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/VtArray.h"
#include "platform/usd/VtValue.h"

#include <optional>
#include <utility>

namespace Ptv::MeshProc::usd {

using namespace Ptv::Usd;

namespace {

// Lets scalars and GfVec elements be flattened by the same code: data(e) points at channels
// consecutive scalars. A plain scalar counts as an array of one, so GfVec3f yields 3 floats per
// row and float yields 1.
template <class E>
struct UsdElementTraits
{
    using Scalar = E;
    static constexpr size_t channels = 1;
    static const Scalar* data(const E& e) { return &e; }
};

template <class T, int N>
struct UsdElementTraits<GfVec<T, N>>
{
    using Scalar = T;
    static constexpr size_t channels = size_t(N);
    static const Scalar* data(const GfVec<T, N>& e) { return e.data(); }
};

// One attribute read from USD before it is added.
struct ReadAttribute
{
    std::string name;
    AttributeElement element;
    AttributeUsage usage;
    VtValue values;
    VtArray<int> indices;
};

size_t expectedRows(const SurfaceMesh32f& mesh, AttributeElement element)
{
    return mesh.element_count(element);
}

// Adds the attribute when its value holds VtArray<E>; false otherwise.
template <class E>
bool addUsdArrayAttribute(SurfaceMesh32f& mesh, const ReadAttribute& read)
{
    if (!read.values.IsHolding<VtArray<E>>())
        return false;
    using Traits = UsdElementTraits<E>;
    using Scalar = std::conditional_t<std::is_same_v<typename Traits::Scalar, int>, int32_t,
                                      std::conditional_t<std::is_same_v<typename Traits::Scalar, unsigned int>,
                                                         uint32_t, typename Traits::Scalar>>;
    const VtArray<E>& array = read.values.UncheckedGet<VtArray<E>>();
    const size_t rows = array.size();
    std::vector<Scalar> values;
    std::vector<uint32_t> indices;
    const bool indexed = !read.indices.empty() || read.element == AttributeElement::Indexed;
    if (indexed) {
        // Validated up front because the expansion loop below uses these numbers to subscript the
        // array directly.
        for (int index : read.indices)
            if (index < 0 || size_t(index) >= rows)
                throw Error("index out of range in " + read.name);
    }
    // Face-varying values keep their index table: the value rows are stored as they are and one
    // index per corner refers to them. The number of rows need not match any element count here,
    // so 4 distinct UVs can serve 24 corners.
    if (read.element == AttributeElement::Indexed) {
        if (read.indices.size() != mesh.get_num_corners())
            throw Error(read.name + " has " + std::to_string(read.indices.size()) + " indices for "
                        + std::to_string(mesh.get_num_corners()) + " corners");
        values.reserve(rows * Traits::channels);
        for (const E& e : array)
            values.insert(values.end(), Traits::data(e), Traits::data(e) + Traits::channels);
        indices.assign(read.indices.begin(), read.indices.end());
    } else {
        // Non-face-varying indices are applied here.
        const size_t count = indexed ? read.indices.size() : rows;
        if (count != expectedRows(mesh, read.element))
            throw Error(read.name + " has " + std::to_string(count) + " values for "
                        + std::to_string(expectedRows(mesh, read.element)) + " elements");
        values.reserve(count * Traits::channels);
        // Expands the indices into one row per element. Values {a, b} with indices {1, 1, 0} on
        // three vertices become b, b, a.
        for (size_t i = 0; i < count; ++i) {
            const E& e = array[indexed ? size_t(read.indices[i]) : i];
            values.insert(values.end(), Traits::data(e), Traits::data(e) + Traits::channels);
        }
    }
    AttributeUsage usage = read.usage;
    // A multi-channel value does not stay Scalar; a float3 primvar without a role becomes Vector
    // with 3 channels.
    if (usage == AttributeUsage::Scalar && Traits::channels != 1)
        usage = AttributeUsage::Vector;
    mesh.create_attribute<Scalar>(read.name, read.element, usage, Traits::channels, values, indices);
    return true;
}

void addUsdAttribute(SurfaceMesh32f& mesh, const ReadAttribute& read)
{
    // The chain stops at the first type that matches, so at most one attribute is created. A type
    // mismatch costs only the IsHolding test, whereas a bad count or index throws and ends the
    // search.
    const bool added = addUsdArrayAttribute<float>(mesh, read) || addUsdArrayAttribute<double>(mesh, read)
                       || addUsdArrayAttribute<int>(mesh, read) || addUsdArrayAttribute<unsigned int>(mesh, read)
                       || addUsdArrayAttribute<int64_t>(mesh, read) || addUsdArrayAttribute<uint64_t>(mesh, read)
                       || addUsdArrayAttribute<GfVec2f>(mesh, read) || addUsdArrayAttribute<GfVec3f>(mesh, read)
                       || addUsdArrayAttribute<GfVec4f>(mesh, read) || addUsdArrayAttribute<GfVec2d>(mesh, read)
                       || addUsdArrayAttribute<GfVec3d>(mesh, read) || addUsdArrayAttribute<GfVec4d>(mesh, read)
                       || addUsdArrayAttribute<GfVec2i>(mesh, read) || addUsdArrayAttribute<GfVec3i>(mesh, read)
                       || addUsdArrayAttribute<GfVec4i>(mesh, read);
    (void)added; // other value types (strings, tokens, bools) have no attribute form
}

// Maps the role name of a USD value type to a usage. Unknown or empty roles give Scalar, which
// addUsdArrayAttribute changes to Vector once it sees more than one channel.
AttributeUsage usageOfRole(const TfToken& role)
{
    const std::string& text = role.GetString();
    if (text == "Normal")
        return AttributeUsage::Normal;
    if (text == "TextureCoordinate")
        return AttributeUsage::UV;
    if (text == "Color")
        return AttributeUsage::Color;
    if (text == "Point" || text == "Vector")
        return AttributeUsage::Vector;
    return AttributeUsage::Scalar;
}

// Chooses where values live on the mesh. Only face-varying data can stay indexed; for the others
// an index list is expanded later. Constant interpolation, among others, gives nullopt, and the
// caller skips the primvar.
std::optional<AttributeElement> elementOfInterpolation(const TfToken& interpolation, bool indexed)
{
    if (interpolation == UsdGeomTokens->vertex || interpolation == UsdGeomTokens->varying)
        return AttributeElement::Vertex;
    if (interpolation == UsdGeomTokens->uniform)
        return AttributeElement::Facet;
    if (interpolation == UsdGeomTokens->faceVarying)
        return indexed ? AttributeElement::Indexed : AttributeElement::Corner;
    return std::nullopt;
}

// --- writing ---

// One primvar (or the normals attribute) ready to be written.
struct WriteAttribute
{
    TfToken name;        // primvar name without namespace; empty for "normals"
    SdfValueTypeName type;
    TfToken interpolation;
    VtValue values;
    std::optional<VtArray<int>> indices;
};

// Packs flat rows into a USD array of scalars or of N-component vectors. For N = 3, 6 floats
// become two GfVec3f, read at offsets 0 and 3. The size is expected to be a multiple of N, as the
// division drops a remainder.
template <class S, size_t N>
VtValue usdArrayOf(std::span<const S> rows)
{
    if constexpr (N == 1) {
        return VtValue(VtArray<S>(rows.begin(), rows.end()));
    } else {
        VtArray<GfVec<S, int(N)>> array(rows.size() / N);
        auto* out = array.data();
        for (size_t i = 0; i < rows.size() / N; ++i)
            out[i] = GfVec<S, int(N)>(rows.data() + i * N);
        return VtValue(std::move(array));
    }
}

// Turns the run-time channel count into the compile-time N. Counts outside 1 to 4 give an empty
// VtValue; lagrange_to_usd does not get that far with them, because usdTypeOf has already returned
// an invalid type.
template <class S>
VtValue usdArrayOfChannels(std::span<const S> rows, size_t channels)
{
    switch (channels) {
    case 1:
        return usdArrayOf<S, 1>(rows);
    case 2:
        return usdArrayOf<S, 2>(rows);
    case 3:
        return usdArrayOf<S, 3>(rows);
    case 4:
        return usdArrayOf<S, 4>(rows);
    default:
        return VtValue();
    }
}

// The USD type of an attribute's values; invalid when there is none.
SdfValueTypeName usdTypeOf(AttributeValueType type, AttributeUsage usage, size_t channels)
{
    const auto& names = SdfValueTypeNames;
    const bool isFloat = type == AttributeValueType::Float;
    if (type == AttributeValueType::Float || type == AttributeValueType::Double) {
        // Role types come first and only at the channel counts listed; other combinations fall
        // through to the plain arrays. A float UV with 3 channels is declared as Float3Array, so
        // it has no role left and reads back as Vector, not UV.
        if (usage == AttributeUsage::UV && channels == 2)
            return isFloat ? names->TexCoord2fArray : names->TexCoord2dArray;
        if (usage == AttributeUsage::Normal && channels == 3)
            return isFloat ? names->Normal3fArray : names->Normal3dArray;
        if (usage == AttributeUsage::Color && channels == 3)
            return isFloat ? names->Color3fArray : names->Color3dArray;
        if (usage == AttributeUsage::Color && channels == 4)
            return isFloat ? names->Color4fArray : names->Color4dArray;
        if (usage == AttributeUsage::Position && channels == 3)
            return isFloat ? names->Point3fArray : names->Point3dArray;
        if ((usage == AttributeUsage::Tangent || usage == AttributeUsage::Bitangent || usage == AttributeUsage::Vector)
            && channels == 3)
            return isFloat ? names->Vector3fArray : names->Vector3dArray;
        switch (channels) {
        case 1:
            return isFloat ? names->FloatArray : names->DoubleArray;
        case 2:
            return isFloat ? names->Float2Array : names->Double2Array;
        case 3:
            return isFloat ? names->Float3Array : names->Double3Array;
        case 4:
            return isFloat ? names->Float4Array : names->Double4Array;
        default:
            return SdfValueTypeName();
        }
    }
    if (type == AttributeValueType::UInt32 && channels == 1)
        return names->UIntArray;
    if (type == AttributeValueType::Int64 && channels == 1)
        return names->Int64Array;
    if (type == AttributeValueType::UInt64 && channels == 1)
        return names->UInt64Array;
    // The narrow integers share int arrays with Int32. usdValuesOf widens the data to match, and
    // the two functions must stay in step so that the declared type fits the stored value.
    if (type == AttributeValueType::Int8 || type == AttributeValueType::Int16 || type == AttributeValueType::Int32
        || type == AttributeValueType::UInt8 || type == AttributeValueType::UInt16) {
        switch (channels) {
        case 1:
            return names->IntArray;
        case 2:
            return names->Int2Array;
        case 3:
            return names->Int3Array;
        case 4:
            return names->Int4Array;
        default:
            break;
        }
    }
    return SdfValueTypeName();
}

template <class T>
VtValue usdValuesOf(std::span<const T> rows, size_t channels)
{
    if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, int64_t>
                  || std::is_same_v<T, uint64_t>) {
        return usdArrayOfChannels<T>(rows, channels);
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        return usdArrayOfChannels<unsigned int>(rows, channels);
    } else {
        // What is left are the integer types that usdTypeOf declares as int arrays. Each value is
        // copied into an int first, so a UInt8 of 255 stays 255.
        const std::vector<int> widened(rows.begin(), rows.end());
        return usdArrayOfChannels<int>(std::span<const int>(widened), channels);
    }
}

// Corner and Indexed both become faceVarying; what tells them apart in USD is whether indices are
// written too. An empty token marks an element kind that the writer skips.
TfToken interpolationOf(AttributeElement element)
{
    switch (element) {
    case AttributeElement::Vertex:
        return UsdGeomTokens->vertex;
    case AttributeElement::Facet:
        return UsdGeomTokens->uniform;
    case AttributeElement::Corner:
    case AttributeElement::Indexed:
        return UsdGeomTokens->faceVarying;
    default:
        return TfToken();
    }
}

} // namespace

SurfaceMesh32f usd_to_lagrange(const UsdGeomMesh& source, UsdTimeCode time)
{
    if (!source)
        throw Error("invalid USD mesh");
    SurfaceMesh32f mesh(3);
    VtArray<GfVec3f> points;
    source.GetPointsAttr().Get(&points, time);
    std::vector<float> coordinates;
    coordinates.reserve(points.size() * 3);
    for (const GfVec3f& p : std::as_const(points))
        coordinates.insert(coordinates.end(), {p[0], p[1], p[2]});
    if (points.size() > size_t(std::numeric_limits<uint32_t>::max()))
        throw Error("too many points");
    mesh.add_vertices(uint32_t(points.size()), coordinates);

    VtArray<int> counts;
    VtArray<int> faceIndices;
    if (source.GetFaceVertexCountsAttr().Get(&counts, time)) {
        source.GetFaceVertexIndicesAttr().Get(&faceIndices, time);
        size_t total = 0;
        std::vector<uint32_t> sizes;
        sizes.reserve(counts.size());
        for (int count : std::as_const(counts)) {
            if (count <= 0)
                throw Error("face vertex count " + std::to_string(count) + " is not positive");
            total += size_t(count);
            // Stops as soon as the faces need more indices than exist; total then differs from the
            // index count and the test after the loop throws. With counts {3, 4} and 6 indices the
            // sum is 7 when the loop ends.
            if (total > faceIndices.size())
                break;
            sizes.push_back(uint32_t(count));
        }
        if (total != faceIndices.size())
            throw Error("face vertex counts do not match the " + std::to_string(faceIndices.size())
                        + " face vertex indices");
        std::vector<uint32_t> vertices;
        vertices.reserve(faceIndices.size());
        for (int index : std::as_const(faceIndices)) {
            if (index < 0 || size_t(index) >= points.size())
                throw Error("face vertex index " + std::to_string(index) + " out of range");
            vertices.push_back(uint32_t(index));
        }
        mesh.add_hybrid(sizes, vertices);
    }

    std::vector<ReadAttribute> reads;
    const UsdAttribute normals = source.GetNormalsAttr();
    if (normals.HasAuthoredValue()) {
        VtValue value;
        if (normals.Get(&value, time)) {
            // Normals are read without an index list, so face-varying normals become a Corner
            // attribute rather than Indexed.
            if (const auto element = elementOfInterpolation(source.GetNormalsInterpolation(), false))
                reads.push_back({"normals", *element, AttributeUsage::Normal, value, {}});
        }
    }
    for (const UsdGeomPrimvar& primvar : UsdGeomPrimvarsAPI(source.GetPrim()).GetPrimvarsWithValues()) {
        VtValue value;
        // Attributes need one value per element, so a primvar holding a single non-array value is
        // passed over.
        if (!primvar.Get(&value, time) || !value.IsArrayValued())
            continue;
        VtArray<int> indices;
        const bool indexed = primvar.IsIndexed() && primvar.GetIndices(&indices, time);
        const auto element = elementOfInterpolation(primvar.GetInterpolation(), indexed);
        if (!element)
            continue;
        // GetName returns the full name, so a primvar st is stored as primvars:st; lagrange_to_usd
        // removes the prefix again.
        reads.push_back({primvar.GetName().GetString(), *element, usageOfRole(primvar.GetTypeName().GetRole()), value,
                         indexed ? indices : VtArray<int>()});
    }
    for (const ReadAttribute& read : reads)
        if (!mesh.has_attribute(read.name))
            addUsdAttribute(mesh, read);
    return mesh;
}

// Returns false without touching the prim if the target is invalid, the mesh is not
// three-dimensional or the counts exceed int. A false later on may leave the prim partly written,
// since a failed step neither undoes nor stops the others. Skipped attributes do not count as
// failures.
bool lagrange_to_usd(const SurfaceMesh32f& mesh, UsdGeomMesh& target, UsdTimeCode time)
{
    if (!target || mesh.get_dimension() != 3)
        return false;
    const size_t vertexCount = mesh.get_num_vertices();
    // The vertex indices go to USD as int, so the unsigned values must fit before the conversions
    // below.
    if (vertexCount > size_t(std::numeric_limits<int>::max()) || mesh.get_num_corners() > uint32_t(std::numeric_limits<int>::max()))
        return false;

    VtArray<GfVec3f> points(vertexCount);
    {
        GfVec3f* out = points.data();
        const auto positions = mesh.get_vertex_to_position();
        for (size_t v = 0; v < vertexCount; ++v)
            out[v] = GfVec3f(positions.data() + v * 3);
    }
    VtArray<int> counts(mesh.get_num_facets());
    {
        int* out = counts.data();
        for (uint32_t f = 0; f < mesh.get_num_facets(); ++f)
            out[f] = int(mesh.get_facet_size(f));
    }
    const auto cornerToVertex = mesh.get_corner_to_vertex();
    VtArray<int> indices(cornerToVertex.begin(), cornerToVertex.end());

    std::optional<WriteAttribute> normals;
    std::vector<WriteAttribute> primvars;
    mesh.seq_foreach_attribute_id([&](AttributeId id) {
        const AttributeBase& base = mesh.get_attribute_base(id);
        const std::string& name = mesh.get_attribute_name(id);
        const TfToken interpolation = interpolationOf(base.get_element_type());
        const SdfValueTypeName type = usdTypeOf(base.get_value_type(), base.get_usage(), base.get_num_channels());
        if (interpolation.IsEmpty() || !type)
            return;
        const bool isNormals = name == UsdGeomTokens->normals.GetString();
        std::string primvarName = name;
        // CreatePrimvar adds the primvars: namespace itself, so a name that came from USD loses
        // its 9-character prefix here.
        if (primvarName.starts_with("primvars:"))
            primvarName = primvarName.substr(9);
        if (!isNormals && !SdfPath::IsValidNamespacedIdentifier(primvarName))
            return;
        WriteAttribute write{TfToken(primvarName), type, interpolation, VtValue(), std::nullopt};
        visitValueType(base.get_value_type(), [&](auto tag) {
            using T = decltype(tag);
            // The value table and the corner indices stay separate, so shared values are still
            // stored once and the primvar is written as indexed.
            if (base.is_indexed()) {
                const auto& indexed = mesh.get_indexed_attribute<T>(id);
                write.values = usdValuesOf<T>(indexed.values().get_all(), base.get_num_channels());
                const auto corners = indexed.indices().get_all();
                write.indices = VtArray<int>(corners.begin(), corners.end());
            } else {
                write.values = usdValuesOf<T>(mesh.get_attribute<T>(id).get_all(), base.get_num_channels());
            }
        });
        // The normals attribute has no index list of its own, so indexed normals go out as a
        // primvar named normals with indices.
        if (isNormals && !base.is_indexed())
            normals = std::move(write);
        else
            primvars.push_back(std::move(write));
    });

    // Set stands to the left of && so that it runs even after an earlier failure; swapping the
    // operands would skip the remaining writes.
    bool written = target.CreatePointsAttr().Set(points, time);
    written = target.CreateFaceVertexCountsAttr().Set(counts, time) && written;
    written = target.CreateFaceVertexIndicesAttr().Set(indices, time) && written;
    if (normals) {
        written = target.CreateNormalsAttr().Set(normals->values, time) && written;
        written = target.SetNormalsInterpolation(normals->interpolation) && written;
    }
    const UsdGeomPrimvarsAPI api(target.GetPrim());
    for (const WriteAttribute& write : primvars) {
        const UsdGeomPrimvar primvar = api.CreatePrimvar(write.name, write.type, write.interpolation);
        if (!primvar) {
            written = false;
            continue;
        }
        written = primvar.GetAttr().Set(write.values, time) && written;
        // A primvar that already existed may still carry indices. Flat values would then be looked
        // up through that old list, so it is cleared when this attribute has none.
        if (write.indices)
            written = primvar.SetIndices(*write.indices, time) && written;
        else if (primvar.IsIndexed())
            written = primvar.GetIndicesAttr().Clear() && written;
    }
    return written;
}

} // namespace Ptv::MeshProc::usd
