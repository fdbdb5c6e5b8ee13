/*
 * Creates triangle mesh elements in the renderer database and fills them with points, triangles
 * and per-point vectors. The public methods forward to Data, whose element opens the transactions.
 * Points and triangles are appended to the mesh directly, while normals, texture coordinates and
 * derivatives share Data::setVector(), which makes a vector from the mesh's connectivity, fills it
 * and hands both to attachAttributeVector(). Since setVector() takes its length from the points
 * present, the points have to be set first. SDK result codes are turned into log texts here and
 * reach callers only as false.
 */
#include "iray/scene/TriangleMesh.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/IRayContext.h"
#include "iray/runtime/LogMgr.h"
#include "iray/scene/SceneElement.h"
#include "platform/rsdk/SceneElements.h"

#include <QPointer>

#include <algorithm>
#include <functional>

namespace Ptv::IRay {

namespace {

const char* const MeshFlags[] = {"visible",         "reflection_cast", "reflection_recv", "refraction_cast",
                                 "refraction_recv", "shadow_cast",     "shadow_recv"};

// These numbers are the attribute names given to create_attribute_vector(). Texture spaces count
// up from TextureSpaceName, so space 0 is attribute 6 and space 2 is attribute 8.
constexpr std::int32_t NormalsName = 1;
constexpr std::int32_t DerivativesName = 3;
constexpr std::int32_t TextureSpaceName = 6;

// Words the result of setting one vector element; floats matters only for -5, where the text names
// the element type that was expected.
std::string setElementText(std::int32_t result, bool floats)
{
    switch (result) {
    case -1:
        return "The attribute is invalid.";
    case -2:
        return "index is out of bounds.";
    case -3:
        return "Invalid parameters(NULL pointer).";
    case -4:
        return "The parameter 'n' does not match the array size of the attribute.";
    case -5:
        return floats ? "The attribute does not store elements of type #mi::Float32(or arrays thereof)."
                      : "The attribute does not store elements of type #mi::Float32_3(or arrays thereof).";
    default:
        return "Unknown Error";
    }
}

// The same codes mean different things for the two attach calls, hence a separate table for each:
// -3 here is a name already taken, in attachConnectivityText() a connectivity already attached.
std::string attachVectorText(std::int32_t result)
{
    switch (result) {
    case -1:
        return "Invalid parameters (NULL pointer)";
    case -2:
        return "The attribute vector has not been acquired from this connectivity.";
    case -3:
        return "An attribute of the same name is already attached to the mesh (or to one of its connectivities).";
    case -4:
        return "The connectivity is invalid.";
    case -5:
        return "The attribute vector is too small for this connectivity.";
    default:
        return "Unknown Error";
    }
}

std::string attachConnectivityText(std::int32_t result)
{
    switch (result) {
    case -1:
        return "Invalid parameters (NULL pointer)";
    case -2:
        return "The mesh connectivity has not been acquired from this mesh.";
    case -3:
        return "The mesh connectivity of this mesh has already been attached.";
    case -4:
        return "The mesh connectivity is inconsistent (at least one index is too large for the number of points or "
               "one of the attached attribute vectors).";
    case -5:
        return "The connectivity is not a mesh connectivity.";
    default:
        return "Unknown Error";
    }
}

// Without a log the text is dropped; Data::log() gives null when the element has no context.
void logMeshError(LogMgr* log, const std::string& text)
{
    if (log)
        log->log(text.c_str(), nullptr, 1);
}

} // namespace

bool attachAttributeVector(rsdk::ITriangle_mesh* mesh, rsdk::IMesh_connectivity* connectivity,
                           rsdk::IAttribute_vector* vector, LogMgr* log)
{
    // Missing arguments and a vector that is already invalid answer false without a log entry;
    // only the two attach calls below have a result to word.
    if (!mesh || !connectivity || !vector || !vector->is_valid())
        return false;
    if (const std::int32_t result = connectivity->attach_attribute_vector(vector); result != 0) {
        logMeshError(log, attachVectorText(result));
        return false;
    }
    // An accepted vector is expected to turn invalid, as the connectivity has taken it over. One
    // that is still valid counts as not attached, even though the result was 0.
    if (vector->is_valid())
        return false;
    // The connectivity follows its vector, so that the mesh receives it with the vector already on
    // it.
    if (const std::int32_t result = mesh->attach_mesh_connectivity(connectivity); result != 0) {
        logMeshError(log, attachConnectivityText(result));
        return false;
    }
    return true;
}

class TriangleMesh::Data
{
public:
    Data(Context* context_, const std::string& name)
        : element(context_, name, "Triangle_mesh"), context(dynamic_cast<IRayContext*>(context_))
    {
    }

    LogMgr* log() const
    {
        Context* owner = element.getContext();
        return owner ? owner->getLogMgr().get() : nullptr;
    }

    bool createElement()
    {
        // Opened for the element: a slot of the opening may end it (and the
        // mesh with it).
        TransactionGuard guard = element.openCounted();
        if (!guard.isValid())
            return false;
        bool made = element.create(guard.get());
        if (made) {
            // The flags and the displacement bound are set between create() and store(), so the
            // element is stored with its defaults in place. The pointer is fetched only after
            // create() has succeeded.
            rsdk::ITriangle_mesh* mesh = element.get();
            for (const char* flag : MeshFlags)
                SceneAttributes::write(mesh, flag, true, "Boolean");
            mesh->set_displacement_bound(100.0f);
            made = element.store(guard.get());
        }
        // A refusal by either create() or store() abandons the transaction, so no half-made
        // element is left to it.
        if (!made)
            guard.abort();
        return made;
    }

    /// One attribute vector of a name and dimension: `fill(vector, i)`
    /// sets element i (its SDK result); `floats` picks the texts of float
    /// arrays.
    bool setVector(std::int32_t name, std::uint32_t dimension, bool floats, std::size_t count,
                   const std::function<std::int32_t(rsdk::IAttribute_vector*, std::size_t)>& fill)
    {
        return element.writeElement([&](rsdk::ITriangle_mesh* mesh) {
            const rsdk::Handle<rsdk::IMesh_connectivity> connectivity(mesh->edit_mesh_connectivity());
            if (!connectivity)
                return false;
            const rsdk::Handle<rsdk::IAttribute_vector> vector(
                connectivity->create_attribute_vector(name, dimension));
            if (!vector)
                return false;
            // Values beyond the points are ignored: 100 values for 80 points fill 80 elements.
            // Fewer values are not padded, so 50 for 80 points make a vector of 50, and a vector
            // too small for its connectivity is one of the refusals attachVectorText() words. With
            // n at 0 fill is not called, which is why callers may pass null with a count of 0.
            const std::size_t n = std::min(count, mesh->get_points_size());
            vector->reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                // The first element refused ends the filling before anything is attached, so a
                // partly filled vector does not reach the mesh.
                if (const std::int32_t result = fill(vector.get(), i); result != 0) {
                    logMeshError(log(), setElementText(result, floats));
                    return false;
                }
            }
            return attachAttributeVector(mesh, connectivity.get(), vector.get(), log());
        });
    }

    template<std::size_t N>
    bool setTextureCoordinates(std::uint32_t space, const std::array<float, N>* coordinates, std::size_t count)
    {
        // The limit on space keeps the sum with TextureSpaceName small: the highest name is 6 +
        // 65535 = 65541, far inside std::int32_t.
        if ((!coordinates && count > 0) || space > 0xffff)
            return false;
        // Texture coordinates keep three floats per point.
        return setVector(TextureSpaceName + std::int32_t(space), 3, true, count,
                                    [&](rsdk::IAttribute_vector* vector, std::size_t i) {
                                        // For N = 2, {0.25, 0.5} becomes {0.25, 0.5, 0}. The if
                                        // constexpr leaves out the read of index 2 there, as such
                                        // an array has no third element.
                                        float uvw[3] = {coordinates[i][0], coordinates[i][1], 0.0f};
                                        if constexpr (N > 2)
                                            uvw[2] = coordinates[i][2];
                                        return vector->set_float_array(i, uvw, 3);
                                    });
    }

    template<std::size_t N>
    bool setDerivatives(const std::array<float, N>* first, const std::array<float, N>* second, std::size_t count)
    {
        if ((!first || !second) && count > 0)
            return false;
        return setVector(DerivativesName, 1, false, count, [&](rsdk::IAttribute_vector* vector, std::size_t i) {
            // Two vectors lie one after the other, three floats each: first {1, 0, 0} and second
            // {0, 1, 0} give {1, 0, 0, 0, 1, 0}. With N = 4 index 3 is not read.
            const float pair[6] = {first[i][0], first[i][1], first[i][2], second[i][0], second[i][1], second[i][2]};
            return vector->set_vector3_array(i, pair, 2);
        });
    }

    SceneElement<rsdk::ITriangle_mesh> element;
    QPointer<IRayContext> context;
};

TriangleMesh::TriangleMesh(Context* context, const std::string& name) : m_data(new Data(context, name))
{
    // The result of createElement() is not kept: after a refusal the object is still built, and
    // exists() is the way to ask about its element.
    if (!m_data->element.exists())
        m_data->createElement();
}

TriangleMesh::~TriangleMesh()
{
    delete m_data;
}

bool TriangleMesh::setPoints(const float* points, std::size_t count)
{
    if (!points && count > 0)
        return false;
    return m_data->element.writeElement([&](rsdk::ITriangle_mesh* mesh) {
        // Appending adds to what is there, so the old points go first; a count of 0 therefore
        // empties the list. Point i starts at float 3 * i, so the caller's array must hold 3 *
        // count floats.
        mesh->clear_points();
        mesh->reserve_points(count);
        for (std::size_t i = 0; i < count; ++i)
            mesh->append_point(points + 3 * i);
        return true;
    });
}

bool TriangleMesh::setTriangles(const std::uint32_t* triangles, std::size_t count)
{
    if (!triangles && count > 0)
        return false;
    return m_data->element.writeElement([&](rsdk::ITriangle_mesh* mesh) {
        // The indices are not compared with the number of points here. One that is too large is
        // among the inconsistencies attachConnectivityText() words for -4, when a connectivity is
        // attached.
        mesh->clear_triangles();
        mesh->reserve_triangles(count);
        for (std::size_t i = 0; i < count; ++i)
            mesh->append_triangle(triangles + 3 * i);
        return true;
    });
}

bool TriangleMesh::setNormals(const float* normals, std::size_t count)
{
    if (!normals && count > 0)
        return false;
    // Each normal is one vector of three floats, so normal 2 is read from float 6 onwards.
    return m_data->setVector(NormalsName, 1, false, count, [&](rsdk::IAttribute_vector* vector, std::size_t i) {
        return vector->set_vector3(i, normals + 3 * i);
    });
}

bool TriangleMesh::setTextureCoordinates(std::uint32_t space, const std::array<float, 2>* coordinates,
                                         std::size_t count)
{
    return m_data->setTextureCoordinates(space, coordinates, count);
}

bool TriangleMesh::setTextureCoordinates(std::uint32_t space, const std::array<float, 3>* coordinates,
                                         std::size_t count)
{
    return m_data->setTextureCoordinates(space, coordinates, count);
}

bool TriangleMesh::setTextureCoordinates(std::uint32_t space, const std::array<float, 4>* coordinates,
                                         std::size_t count)
{
    return m_data->setTextureCoordinates(space, coordinates, count);
}

bool TriangleMesh::setDerivatives(const std::array<float, 3>* first, const std::array<float, 3>* second,
                                  std::size_t count)
{
    return m_data->setDerivatives(first, second, count);
}

bool TriangleMesh::setDerivatives(const std::array<float, 4>* first, const std::array<float, 4>* second,
                                  std::size_t count)
{
    return m_data->setDerivatives(first, second, count);
}

const std::string& TriangleMesh::getName() const
{
    return m_data->element.getName();
}

bool TriangleMesh::exists() const
{
    return m_data->element.exists();
}

// Unlike the constructor, this does not ask exists() before it creates.
bool TriangleMesh::createElement()
{
    return m_data->createElement();
}

} // namespace Ptv::IRay
