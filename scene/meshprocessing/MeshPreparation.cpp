/*
 * Turns a converted surface mesh into triangles with indexed normals, tangents and bitangents.
 * `prepareLagrangeMesh` runs the steps in a fixed order: welding first makes UVs and normals
 * indexed, because the later scan passes over attributes that are not, then come triangles,
 * normals and tangents. The scan and the computing steps collect attribute ids in one list, which
 * the optional unification at the end uses. Each step reports progress before it starts and can be
 * cancelled there; since the mesh is changed in place, a cancelled call leaves the finished steps
 * in it.
 */
#include "scene/meshprocessing/MeshPreparation.h"

#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/sync/USDMaterialTokens.h"

#include "core/AbstractProgressManager.h"
#include "core/Log.h"
#include "core/ProgressScope.h"

#include "platform/meshproc/MeshOperations.h"
#include "platform/usd/UsdGeomTokens.h"

#include <QCoreApplication>

#include <numbers>
#include <vector>

namespace Ptv::MeshProcessing {

namespace {

using MeshProc::AttributeBase;
using MeshProc::AttributeId;
using MeshProc::AttributeUsage;

// Applies `f` to an attribute and, when indexed, to its value and index
// buffers.
template <class F>
void forAttributeBuffers(MeshProc::SurfaceMesh32f& mesh, AttributeId id, F&& f)
{
    // An indexed attribute keeps its data in two further attributes, values and indices. A policy
    // set on the base alone would not be set on those two, so `f` has to visit all three.
    AttributeBase& base = mesh.ref_attribute_base(id);
    f(base);
    if (!base.is_indexed())
        return;
    // The value type is known only at run time; the visitor supplies a tag of that type, from
    // which the typed accessor is chosen.
    MeshProc::visitValueType(base.get_value_type(), [&](auto tag) {
        auto& indexed = mesh.ref_indexed_attribute<decltype(tag)>(id);
        f(indexed.values());
        f(indexed.indices());
    });
}

bool isUVOrNormal(const AttributeBase& base)
{
    return base.get_usage() == AttributeUsage::UV || base.get_usage() == AttributeUsage::Normal;
}

std::string withoutPrimvarsNamespace(const std::string& name)
{
    static const std::string prefix = "primvars:";
    // "primvars:tangents" becomes "tangents", while "tangents" stays as it is. Only a leading
    // prefix is removed, and names shorter than it simply fail to match.
    return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
}

void logMeshInfo(const std::string& text)
{
    Ptv::Core::Log::info(SceneGraph::getMeshProcessingLogCategory(), QString::fromStdString(text));
}

} // namespace

QString tr(const char* sourceText, const char* disambiguation, int n)
{
    return QCoreApplication::translate("Ptv::MeshProcessing", sourceText, disambiguation, n);
}

void weldUVsAndNormals(MeshProc::SurfaceMesh32f& mesh)
{
    // Names are gathered first and the attributes mapped afterwards, so that the mesh's attributes
    // are not changed while they are being enumerated.
    std::vector<std::string> toMap;
    mesh.seq_foreach_attribute_id([&](AttributeId id) {
        const AttributeBase& base = mesh.get_attribute_base(id);
        if (!base.is_indexed() && isUVOrNormal(base))
            toMap.push_back(mesh.get_attribute_name(id));
    });
    for (const std::string& name : toMap)
        MeshProc::map_attribute_in_place(mesh, name, MeshProc::AttributeElement::Indexed);

    std::vector<AttributeId> toWeld;
    // A fresh scan finds both the attributes that were indexed from the start and those just
    // mapped, under the ids they have now.
    mesh.seq_foreach_attribute_id([&](AttributeId id) {
        const AttributeBase& base = mesh.get_attribute_base(id);
        if (base.is_indexed() && isUVOrNormal(base))
            toWeld.push_back(id);
    });
    for (AttributeId id : toWeld) {
        // Welding writes to the buffers, so the policy must be in place on all of them beforehand.
        forAttributeBuffers(mesh, id, [](AttributeBase& buffer) {
            buffer.set_write_policy(MeshProc::AttributeWritePolicy::SilentCopy);
        });
        MeshProc::weld_indexed_attribute(mesh, id, MeshProc::WeldOptions{});
    }
}

std::pair<std::string, std::string> prepareLagrangeMesh(MeshProc::SurfaceMesh32f& mesh, bool unifyIndexBuffer,
                                                        bool forceTangents,
                                                        const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress,
                                                        const std::string& meshPath)
{
    // `progress` may be null, as it is when a mesh is prepared for rendering; the scope then gets
    // a null pointer.
    Ptv::Core::ProgressScope scope(QString(), progress.data());
    const std::pair<std::string, std::string> cancelled;

    if (!scope.update(0.1f, tr("Welding UVs and normals")))
        return cancelled;
    weldUVsAndNormals(mesh);

    if (!mesh.is_triangle_mesh()) {
        if (!scope.update(0.4f, tr("Triangulating mesh")))
            return cancelled;
        logMeshInfo("Triangulating non-triangle mesh to prepare for render. " + meshPath);
        // Splitting polygons adds facets and corners, so buffers of every attribute may have to
        // grow, not just those of UVs and normals. The policy must therefore be set before the
        // call below.
        mesh.seq_foreach_attribute_id([&](AttributeId id) {
            forAttributeBuffers(mesh, id, [](AttributeBase& buffer) {
                buffer.set_growth_policy(MeshProc::AttributeGrowthPolicy::SilentCopy);
            });
        });
        MeshProc::triangulate_polygonal_facets(mesh, MeshProc::TriangulationOptions{});
    }

    // Which attributes the mesh has, and which survive unification.
    std::vector<AttributeId> keepIds;
    bool hasUV = false, hasNormal = false, hasTangent = false, hasBitangent = false, hasColor = false,
         hasOpacity = false;
    std::string tangentName, bitangentName;
    const std::string& opacityName = UsdGeomTokens->primvarsDisplayOpacity.GetString();
    mesh.seq_foreach_attribute_id([&](AttributeId id) {
        const AttributeBase& base = mesh.get_attribute_base(id);
        // Attributes that are not indexed are passed over here, so they set none of the flags and
        // do not enter `keepIds`.
        if (!base.is_indexed())
            return;
        const AttributeUsage usage = base.get_usage();
        // Every UV set is kept, but only the first attribute found of each other usage.
        if (usage == AttributeUsage::UV) {
            keepIds.push_back(id);
            hasUV = true;
        } else if (usage == AttributeUsage::Normal && !hasNormal) {
            keepIds.push_back(id);
            hasNormal = true;
        } else if (usage == AttributeUsage::Tangent && !hasTangent) {
            tangentName = mesh.get_attribute_name(id);
            keepIds.push_back(id);
            hasTangent = true;
        } else if (usage == AttributeUsage::Bitangent && !hasBitangent) {
            bitangentName = mesh.get_attribute_name(id);
            keepIds.push_back(id);
            hasBitangent = true;
        } else if (usage == AttributeUsage::Color && !hasColor) {
            keepIds.push_back(id);
            hasColor = true;
        } else if (usage == AttributeUsage::Scalar && !hasOpacity && mesh.get_attribute_name(id) == opacityName) {
            // The scalar usage alone does not tell opacity from other scalars, hence the extra
            // test on the name.
            keepIds.push_back(id);
            hasOpacity = true;
        }
    });

    // Normals have to exist before tangents are computed, so this step cannot move below the next
    // one.
    if (!hasNormal) {
        if (!scope.update(0.6f, tr("Computing normals")))
            return cancelled;
        logMeshInfo("Computing indexed normals for mesh : " + meshPath);
        MeshProc::NormalOptions options;
        options.output_attribute_name = UsdGeomTokens->normals.GetString();
        options.weight_type = MeshProc::NormalWeightingType::Angle;
        options.facet_normal_attribute_name = "@facet_normal";
        options.recompute_facet_normals = false;
        options.keep_facet_normals = false;
        // The threshold of pi / 4 is 45 degrees. The new attribute's id joins the list, as the
        // scan above ran too early to see it.
        keepIds.push_back(MeshProc::compute_normal(mesh, float(std::numbers::pi / 4.0), {}, options));
    }

    // Without UVs the names stay as the scan left them: those of existing tangents, or empty.
    if (!hasUV) {
        Ptv::Core::Log::warning(SceneGraph::getMeshProcessingLogCategory(),
                                QString::fromStdString("Cannot compute tangents and bitangents. No UVs found in mesh: "
                                                       + meshPath));
    } else if (!(hasTangent && hasBitangent) || forceTangents) {
        if (!scope.update(0.9f, tr("Computing tangents and bitangents")))
            return cancelled;
        // An existing attribute keeps its name and only a missing one gets the default. A mesh
        // with tangents alone thus combines its own tangent name with the default bitangent name.
        if (!hasBitangent)
            bitangentName = "primvars:" + SceneGraph::USDMaterialTokens->bitangents.GetString();
        if (!hasTangent)
            tangentName = "primvars:" + SceneGraph::USDMaterialTokens->tangents.GetString();
        MeshProc::TangentBitangentOptions options;
        options.tangent_attribute_name = tangentName;
        options.bitangent_attribute_name = bitangentName;
        options.output_element_type = MeshProc::AttributeElement::Indexed;
        options.pad_with_sign = false;
        options.orthogonalize_bitangent = true;
        // True only when tangents exist, bitangents are missing and nothing is forced. With
        // `forceTangents` set, existing tangents are computed anew under their old name.
        options.keep_existing_tangent = hasTangent && !forceTangents;
        const MeshProc::TangentBitangentResult result = MeshProc::compute_tangent_bitangent(mesh, options);
        keepIds.push_back(result.tangent_id);
        keepIds.push_back(result.bitangent_id);
    }

    if (unifyIndexBuffer) {
        if (!scope.update(1.0f, tr("Unifying index buffer")))
            return cancelled;
        // The mesh is replaced as a whole, so ids gathered before this point should not be used on
        // the new one.
        mesh = MeshProc::unify_index_buffer(mesh, keepIds);
    }
    // The namespace is dropped only here, because the attributes inside the mesh are found by
    // their full names.
    return {withoutPrimvarsNamespace(tangentName), withoutPrimvarsNamespace(bitangentName)};
}

} // namespace Ptv::MeshProcessing
