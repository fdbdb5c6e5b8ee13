#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfRefPtr.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdObject.h"
#include "platform/usd/UsdShadeConnectionSourceInfo.h"
#include "platform/usd/UsdShadeShader.h"
#include "platform/usd/UsdStage.h"

#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Walks, copies and deletions of the shading graph upstream of a shader
// input. Walks visit every shader once (cycles included); copies copy every
// upstream shader once per copied input.
namespace Ptv::SceneGraph {

/// Receives each upstream shader once, with the connection through which
/// the walk first reached it; false stops the whole walk.
using USDShaderVisitor = std::function<bool(const UsdShadeShader&, const UsdShadeConnectionSourceInfo&)>;
using USDVisitedShaders = std::unordered_set<SdfPath, SdfPath::Hash>;
/// Source-side shader path to its copy on the destination side.
using USDShaderCopyMap = std::unordered_map<SdfPath, UsdShadeShader, SdfPath::Hash>;

/// Depth first, pre-order: every shader feeding the input, then what feeds
/// its authored inputs. False for an invalid input or a stopped walk.
bool visitUSDShadeInputUpstream(const UsdShadeInput& input, const USDShaderVisitor& visitor,
                                USDVisitedShaders& visited);
/// The shader (unless visited already), then everything upstream of it.
bool visitUSDShadeShaderUpstream(const UsdShadeShader& shader, const UsdShadeConnectionSourceInfo& source,
                                 const USDShaderVisitor& visitor, USDVisitedShaders& visited);
/// False for an invalid shader, an empty visitor or a name that is not an
/// input; otherwise the walk's result.
bool forAllUpstreamUSDShadeShaders(const UsdShadeShader& shader, const TfToken& inputName,
                                   const USDShaderVisitor& visitor);
/// The UV texture nodes upstream of the input, each once, in visit order.
std::vector<UsdShadeShader> findUVTextureUSDShadeShaders(const UsdShadeInput& input);

/// Removes the shaders upstream of the input that nothing else consumes and
/// clears the input's connections. A shader that still feeds another input
/// or output (of its material, or of the shader itself) stays, with
/// everything upstream of it. False when the name is not an input or a
/// removal failed.
bool deleteUSDShadeShaderInputGraph(const UsdShadeShader& shader, const TfToken& inputName);

/// Copies every authored input of the source onto the destination under the
/// same name; false when a shader is invalid or an input was not copied.
bool copyUSDShadeShaderInputs(const UsdShadeShader& source, const UsdShadeShader& destination);
/// Recreates the destination input with the source input's type and copies
/// its value and upstream graph onto it.
bool copyUSDShadeShaderInput(const UsdShadeShader& source, const TfToken& sourceInputName,
                             const UsdShadeShader& destination, const TfToken& destinationInputName);
/// Copies the source input's value and connections onto the destination
/// input; upstream shaders are duplicated under the destination shader,
/// once per map (a shader reached again is connected to its copy and not
/// walked again, so cycles and shared branches end). A connection to an
/// input of the material around the source shader goes to the input of
/// that name of the material around the destination, when there is one.
bool copyUSDShadeInputGraph(const UsdShadeShader& sourceShader, const UsdShadeInput& sourceInput,
                            const UsdShadeShader& destinationShader, const UsdShadeInput& destinationInput,
                            USDShaderCopyMap& copies);
/// A shader of the source's name (made unique) under the parent with the
/// source's authored attributes and values, without connections.
std::optional<UsdShadeShader> duplicateUSDShader(const UsdShadeShader& source, const UsdObject& parent);
/// A shader at the path (replacing any prim there) with the source's id and
/// inputs; nothing, and the path left alone, for a source without id; the
/// new prim is taken away again when copying fails.
std::optional<UsdShadeShader> defineUSDShader(const UsdShadeShader& source, const TfRefPtr<UsdStage>& stage,
                                              const SdfPath& path);

/// Where an input's value finally comes from: the attribute holding it, and
/// the UV texture node it was found behind.
struct USDResolvedInputValue
{
    UsdAttribute attribute;
    std::optional<UsdShadeShader> texture;
};

/// The input's own attribute for a plain value; through a UV texture, the
/// attribute that gives the texture's "file"; nothing otherwise.
std::optional<USDResolvedInputValue> resolveUSDShadeInputValue(const UsdShadeInput& input);

} // namespace Ptv::SceneGraph
