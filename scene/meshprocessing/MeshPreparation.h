#pragma once

// Preparation of a surface mesh converted from USD for rendering and
// tangent-space shading: welded UVs and normals, triangles, indexed
// normals, tangents and bitangents, and optionally one index buffer.

#include "scene/usdtools/USDNamespace.h"

#include "platform/meshproc/SurfaceMesh.h"

#include <QSharedPointer>
#include <QString>

#include <string>
#include <utility>

namespace Ptv::Core {
class AbstractProgressManager;
}

namespace Ptv::MeshProcessing {

using namespace Ptv::Usd;

/// Translation in the context "Ptv::MeshProcessing".
QString tr(const char* sourceText, const char* disambiguation = nullptr, int n = -1);

/// Welds, triangulates and completes the mesh in place and returns the
/// names of its tangent and bitangent attributes without "primvars:"
/// (empty when there are none, or when cancelled).
std::pair<std::string, std::string> prepareLagrangeMesh(MeshProc::SurfaceMesh32f& mesh, bool unifyIndexBuffer,
                                                        bool forceTangents,
                                                        const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress,
                                                        const std::string& meshPath);

/// Makes every UV and normal attribute indexed and merges its equal values.
void weldUVsAndNormals(MeshProc::SurfaceMesh32f& mesh);

} // namespace Ptv::MeshProcessing
