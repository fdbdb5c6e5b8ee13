// The triangle mesh element ("Triangle_mesh"): points, triangles and the
// attribute vectors of its connectivity.

#include "platform/rsdk/SceneElements.h"
#include "platform/rsdk/src/SceneKinds.h"

#include <algorithm>
#include <array>
#include <map>

namespace rsdk::impl {

namespace {

/// The floats of one attribute vector.
struct VectorData
{
    // Also the key of the vector in the maps below. shapeOf() accepts 1, 3 and 6 to 13.
    std::int32_t name = 0;
    std::uint32_t dimension = 1;
    /// Vectors of three floats per element (normals 1, derivatives 2), or 0
    /// for plain floats (texture coordinates, `dimension` per element).
    std::size_t vectors = 0;
    // Elements held, not floats: values.size() stays count * stride(), so count 4 with stride 3
    // means 12 floats.
    std::size_t count = 0;
    std::vector<float> values;

    // Floats per element: 3 for name 1, 6 for name 3, and 2 for a name from 6 to 13 with dimension
    // 2.
    std::size_t stride() const { return vectors ? vectors * 3 : dimension; }
};

/// The shape of the vector of an attribute name; false for an unknown name
/// or dimension.
bool shapeOf(std::int32_t name, std::uint32_t dimension, VectorData& shape)
{
    // Filled in even when the result is false, so a caller must drop the shape on failure. count
    // and values are left alone, which lets readLine() set the count first.
    shape.name = name;
    shape.dimension = dimension;
    if (name == 1 || name == 3) {
        shape.vectors = name == 1 ? 1 : 2;
        return dimension == 1;
    }
    shape.vectors = 0;
    // The lower bound of 1 on the dimension keeps stride() above zero, and readLine() divides by
    // the stride.
    return name >= 6 && name < 14 && dimension >= 1 && dimension <= 4;
}

// The stored payload. Views edit it in place, while attribute vectors change only when a whole
// connectivity is attached or a line is read.
class TriangleMeshElement final : public SceneKindElement
{
public:
    Element_type elementType() const override { return ELEMENT_TYPE_TRIANGLE_MESH; }
    const std::string& typeName() const override
    {
        static const std::string name = "Triangle_mesh";
        return name;
    }
    // The members are held by value, so the copy shares no points, triangles or attributes with
    // this mesh.
    std::shared_ptr<ElementData> clone() const override { return std::make_shared<TriangleMeshElement>(*this); }
    IInterface* makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                         bool editable) const override;

    // Counts are written in points, triangles and elements, not in numbers: one triangle over the
    // first three points gives "triangles 1 0 1 2". readLine() parses the same layout, so the two
    // must change together.
    void writeLines(std::ostream& out) const override
    {
        out << "displacement " << sceneNumber(displacement) << "\n";
        out << "points " << points.size() / 3;
        for (const float value : points)
            out << " " << sceneNumber(value);
        out << "\ntriangles " << triangles.size() / 3;
        for (const std::uint32_t index : triangles)
            out << " " << index;
        out << "\n";
        for (const auto& [name, vector] : vectors) {
            out << "vector " << name << " " << vector.dimension << " " << vector.count;
            for (const float value : vector.values)
                out << " " << sceneNumber(value);
            out << "\n";
        }
    }
    // Takes one line and returns false for an unknown keyword, a malformed number or leftover
    // tokens. Numbers are stored as they are read, so a failed points or triangles line can leave
    // part of its content behind.
    bool readLine(const std::string& keyword, SceneTokens& tokens) override
    {
        double number = 0.0;
        if (keyword == "displacement") {
            if (!tokens.nextNumber(number))
                return false;
            displacement = static_cast<float>(number);
            return tokens.atEnd();
        }
        if (keyword == "points" || keyword == "triangles") {
            std::size_t count = 0;
            // Dividing what remains, rather than multiplying the count, cannot overflow: with 7
            // tokens left, 7 / 3 = 2, so a count of 3 is refused before the loop starts.
            if (!tokens.nextUnsigned(count) || count > tokens.remaining() / 3)
                return false;
            for (std::size_t i = 0; i < count * 3; ++i) {
                if (!tokens.nextNumber(number))
                    return false;
                // Points take any number. Indices are range-checked before the cast, because
                // converting an out-of-range double to a 32-bit integer is undefined.
                if (keyword == "points")
                    points.push_back(static_cast<float>(number));
                else if (number < 0.0 || number > 4294967295.0)
                    return false;
                else
                    triangles.push_back(static_cast<std::uint32_t>(number));
            }
            return tokens.atEnd();
        }
        if (keyword != "vector")
            return false;
        std::size_t name = 0;
        std::size_t dimension = 0;
        VectorData vector;
        // The order matters: shapeOf() needs the name and dimension already read, and it must
        // succeed before stride() is used as a divisor below.
        if (!tokens.nextUnsigned(name) || !tokens.nextUnsigned(dimension) || !tokens.nextUnsigned(vector.count)
            || !shapeOf(static_cast<std::int32_t>(name), static_cast<std::uint32_t>(dimension), vector))
            return false;
        // The line must hold every value before room is made for them.
        if (vector.count > tokens.remaining() / vector.stride())
            return false;
        vector.values.resize(vector.count * vector.stride());
        for (float& value : vector.values) {
            if (!tokens.nextNumber(number))
                return false;
            value = static_cast<float>(number);
        }
        // The move happens inside the assignment, after the key has been looked up, so vector.name
        // is still intact. A second line with the same name replaces the first.
        vectors[vector.name] = std::move(vector);
        return tokens.atEnd();
    }

    // Flat x, y, z triples; the number of points is size() / 3.
    std::vector<float> points;
    // Three zero-based indices into the points per triangle.
    std::vector<std::uint32_t> triangles;
    float displacement = 0.0f;
    std::map<std::int32_t, VectorData> vectors;
};

class Connectivity;

// A separate copy of one attribute's floats. Writes to it reach a connectivity only through
// attach_attribute_vector(), which takes the floats away.
class AttributeVector final : public Object<IAttribute_vector>
{
public:
    AttributeVector(const Connectivity* owner, VectorData data) : m_owner(owner), m_data(std::move(data)) {}

    bool is_valid() const override { return m_valid; }
    std::int32_t get_name() const override { return m_data.name; }
    std::uint32_t get_dimension() const override { return m_data.dimension; }
    // Grows the size, not just the capacity: new elements count at once in get_size() and read as
    // zeros until set. A smaller count, or one above 2^28, is ignored without notice.
    void reserve(std::size_t count) override
    {
        if (!m_valid || count <= m_data.count || count > (std::size_t(1) << 28))
            return;
        m_data.count = count;
        m_data.values.resize(count * m_data.stride());
    }
    std::size_t get_size() const override { return m_data.count; }
    // Passes one vector per element, so it works for name 1; name 3 needs two and gets -4.
    std::int32_t set_vector3(std::size_t index, const float* xyz) override { return set(index, xyz, 1, true); }
    // n is the number of three-float vectors in the one element at the index, not a number of
    // elements.
    std::int32_t set_vector3_array(std::size_t index, const float* xyz, std::size_t n) override
    {
        return set(index, xyz, n, true);
    }
    std::int32_t set_float_array(std::size_t index, const float* values, std::size_t n) override
    {
        return set(index, values, n, false);
    }
    // Writes stride() floats, so the caller's buffer must have room for that many, for example 6
    // for name 3.
    bool get_values(std::size_t index, float* values) const override
    {
        if (index >= m_data.count)
            return false;
        const float* begin = m_data.values.data() + index * m_data.stride();
        std::copy(begin, begin + m_data.stride(), values);
        return true;
    }

    const Connectivity* owner() const { return m_owner; }
    const VectorData& data() const { return m_data; }
    /// Hands the floats over; the vector is invalid afterwards.
    VectorData take()
    {
        m_valid = false;
        return std::move(m_data);
    }

private:
    // Writes one whole element or nothing. For a vector of dimension 2, set_float_array(5, values,
    // 2) fills floats 10 and 11.
    std::int32_t set(std::size_t index, const float* values, std::size_t n, bool asVectors)
    {
        if (!m_valid)
            return -1;
        if (!values)
            return -3;
        if (asVectors != (m_data.vectors != 0))
            return -5;
        if (n != (asVectors ? m_data.vectors : m_data.dimension))
            return -4;
        // A vector fresh from create_attribute_vector() has count 0, so each index fails here
        // until reserve() has been called.
        if (index >= m_data.count)
            return -2;
        std::copy(values, values + m_data.stride(), m_data.values.begin() + std::ptrdiff_t(index * m_data.stride()));
        return 0;
    }

    // Used for identity only: attaching compares the address and nothing here dereferences it. It
    // does not keep the connectivity alive.
    const Connectivity* m_owner;
    VectorData m_data;
    // Cleared by take(); reserve() and set() refuse from then on.
    bool m_valid = true;
};

// A working copy of a mesh's attribute vectors. The usual order is create, reserve, set and attach
// each vector, then attach the connectivity to the mesh.
class Connectivity final : public Object<IMesh_connectivity>
{
public:
    Connectivity(std::shared_ptr<ElementData> mesh, std::map<std::int32_t, VectorData> vectors)
        : m_mesh(std::move(mesh)), m_vectors(std::move(vectors))
    {
    }

    IAttribute_vector* create_attribute_vector(std::int32_t name, std::uint32_t dimension) override
    {
        VectorData shape;
        if (!shapeOf(name, dimension, shape))
            return nullptr;
        return new AttributeVector(this, std::move(shape));
    }
    // Each check runs before take(), so a refused vector keeps its floats and can be attached
    // later. A null argument also fails the cast and gives -1.
    std::int32_t attach_attribute_vector(IAttribute_vector* vector) override
    {
        auto* own = dynamic_cast<AttributeVector*>(vector);
        if (!own)
            return -1;
        if (own->owner() != this)
            return -2;
        // This includes names copied from the mesh when the connectivity was made, so an existing
        // attribute cannot be replaced this way.
        if (m_vectors.count(own->get_name()))
            return -3;
        if (m_attached)
            return -4;
        // Measured against the mesh's present points, so those must be appended first. With 4
        // points a size of 3 is refused, while 4 or more passes.
        if (own->get_size() < mesh()->points.size() / 3)
            return -5;
        VectorData data = own->take();
        m_vectors[data.name] = std::move(data);
        return 0;
    }
    // Returns a fresh copy on each call; it does not follow later changes to the connectivity.
    const IAttribute_vector* access_attribute_vector(std::int32_t name) const override
    {
        const auto found = m_vectors.find(name);
        if (found == m_vectors.end())
            return nullptr;
        return new AttributeVector(this, found->second);
    }

    const TriangleMeshElement* mesh() const { return static_cast<const TriangleMeshElement*>(m_mesh.get()); }
    bool attached() const { return m_attached; }
    // Returns a copy, so the vectors stay readable here. The flag then blocks both further vectors
    // (-4) and a second attach to the mesh (-3).
    std::map<std::int32_t, VectorData> takeVectors()
    {
        m_attached = true;
        return m_vectors;
    }

private:
    // Shared, so the mesh payload outlives the view that made this connectivity.
    std::shared_ptr<ElementData> m_mesh;
    std::map<std::int32_t, VectorData> m_vectors;
    bool m_attached = false;
};

// Reads and writes go straight to the shared payload; on a view that is not editable, changes are
// dropped or refused.
class TriangleMeshView final : public ElementView<ITriangle_mesh>
{
public:
    using ElementView::ElementView;

    // Affects capacity only, so get_points_size() stays the same, unlike reserve() of an attribute
    // vector.
    void reserve_points(std::size_t count) override
    {
        if (editable() && count < (std::size_t(1) << 28))
            mesh().points.reserve(count * 3);
    }
    void append_point(const float* xyz) override
    {
        if (editable() && xyz)
            mesh().points.insert(mesh().points.end(), xyz, xyz + 3);
    }
    std::size_t get_points_size() const override { return mesh().points.size() / 3; }
    bool get_point(std::size_t index, float* xyz) const override
    {
        if (index >= get_points_size())
            return false;
        std::copy_n(mesh().points.begin() + std::ptrdiff_t(index * 3), 3, xyz);
        return true;
    }
    void clear_points() override
    {
        if (editable())
            mesh().points.clear();
    }
    void reserve_triangles(std::size_t count) override
    {
        if (editable() && count < (std::size_t(1) << 28))
            mesh().triangles.reserve(count * 3);
    }
    // Indices are stored unchecked, so triangles may come before their points;
    // attach_mesh_connectivity() tests the range.
    void append_triangle(const std::uint32_t* indices) override
    {
        if (editable() && indices)
            mesh().triangles.insert(mesh().triangles.end(), indices, indices + 3);
    }
    std::size_t get_triangles_size() const override { return mesh().triangles.size() / 3; }
    bool get_triangle(std::size_t index, std::uint32_t* indices) const override
    {
        if (index >= get_triangles_size())
            return false;
        std::copy_n(mesh().triangles.begin() + std::ptrdiff_t(index * 3), 3, indices);
        return true;
    }
    void clear_triangles() override
    {
        if (editable())
            mesh().triangles.clear();
    }
    float get_displacement_bound() const override { return mesh().displacement; }
    void set_displacement_bound(float bound) override
    {
        if (editable())
            mesh().displacement = bound;
    }
    // The connectivity starts from a copy of the current vectors. The mesh sees no edit until it
    // is attached.
    IMesh_connectivity* edit_mesh_connectivity() override
    {
        return editable() ? new Connectivity(data(), mesh().vectors) : nullptr;
    }
    const IMesh_connectivity* access_mesh_connectivity() const override
    {
        return new Connectivity(data(), mesh().vectors);
    }
    std::int32_t attach_mesh_connectivity(IMesh_connectivity* connectivity) override
    {
        if (!connectivity || !editable())
            return -1;
        auto* own = dynamic_cast<Connectivity*>(connectivity);
        if (!own)
            return -5;
        // Compares payload addresses, so a connectivity made from another mesh is refused even if
        // the contents are equal.
        if (own->mesh() != &mesh())
            return -2;
        if (own->attached())
            return -3;
        const std::size_t points = get_points_size();
        for (const std::uint32_t index : mesh().triangles) {
            // With 4 points, index 3 passes and 4 fails. This runs before takeVectors(), so after
            // a failure the connectivity can still be attached.
            if (index >= points)
                return -4;
        }
        // Replaces the whole map: if two connectivities were made from the same mesh, the one
        // attached last wins.
        mesh().vectors = own->takeVectors();
        return 0;
    }

private:
    // The unchecked cast relies on makeView() being handed the mesh itself as self.
    TriangleMeshElement& mesh() const { return static_cast<TriangleMeshElement&>(*data()); }
};

// Defined down here because it needs the complete TriangleMeshView.
IInterface* TriangleMeshElement::makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                                          bool editable) const
{
    return new TriangleMeshView(self, name, editable);
}

} // namespace

// The class is local to this source, so other code gets a new empty mesh through this function.
std::shared_ptr<SceneKindElement> makeTriangleMeshElement()
{
    return std::make_shared<TriangleMeshElement>();
}

} // namespace rsdk::impl
