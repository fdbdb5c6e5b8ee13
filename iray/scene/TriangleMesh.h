#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace rsdk {
class IAttribute_vector;
class IMesh_connectivity;
class ITriangle_mesh;
} // namespace rsdk

namespace Ptv::IRay {

class Context;
class LogMgr;

/// A "Triangle_mesh" element of the renderer database: points, triangles
/// and per-point vectors (normals, texture coordinates, derivatives). Built
/// under a name, it opens the element of that name or creates one with all
/// seven visibility flags set, which it then removes at its end. Fill a
/// mesh in the order points, triangles, vectors: vectors are cut to the
/// points there are.
class TriangleMesh
{
public:
    using SPtr = std::shared_ptr<TriangleMesh>;

    TriangleMesh(Context* context, const std::string& name);
    TriangleMesh(const TriangleMesh&) = delete;
    TriangleMesh& operator=(const TriangleMesh&) = delete;
    ~TriangleMesh();

    /// Replaces the points (3 floats each).
    bool setPoints(const float* points, std::size_t count);
    /// Replaces the triangles (3 point indices each).
    bool setTriangles(const std::uint32_t* triangles, std::size_t count);
    bool setNormals(const float* normals, std::size_t count);
    /// Texture coordinates of a space, stored as 3 floats per point (a
    /// missing w is 0, a fourth component dropped).
    bool setTextureCoordinates(std::uint32_t space, const std::array<float, 2>* coordinates, std::size_t count);
    bool setTextureCoordinates(std::uint32_t space, const std::array<float, 3>* coordinates, std::size_t count);
    bool setTextureCoordinates(std::uint32_t space, const std::array<float, 4>* coordinates, std::size_t count);
    /// Two derivative vectors per point (a fourth component dropped).
    bool setDerivatives(const std::array<float, 3>* first, const std::array<float, 3>* second, std::size_t count);
    bool setDerivatives(const std::array<float, 4>* first, const std::array<float, 4>* second, std::size_t count);

    const std::string& getName() const;
    bool exists() const;
    /// Creates and stores the element with its defaults.
    bool createElement();

    class Data;

private:
    Data* m_data;
};

/// Attaches a filled vector to its connectivity, then the connectivity to
/// the mesh; a refusal is logged (level 1) and answers false.
bool attachAttributeVector(rsdk::ITriangle_mesh* mesh, rsdk::IMesh_connectivity* connectivity,
                           rsdk::IAttribute_vector* vector, LogMgr* log);

} // namespace Ptv::IRay
