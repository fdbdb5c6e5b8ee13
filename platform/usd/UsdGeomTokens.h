/*
 * Holds the names and values used by the geometry schemas as ready-made tokens, reached through
 * the single UsdGeomTokens accessor. Code compares and authors these tokens instead of spelling
 * out strings. The quoted text is what ends up in scene data, so changing it stops existing scenes
 * from matching, while renaming a member affects only C++ code.
 */
#pragma once

#include "platform/usd/TfToken.h"
#include "platform/usd/TokenSetAccess.h"

namespace Ptv::Usd {

/// Names and values of the geometry schemas.
struct UsdGeomTokensType
{
    // Interpolations.
    TfToken constant{"constant"};
    TfToken uniform{"uniform"};
    TfToken varying{"varying"};
    TfToken vertex{"vertex"};
    TfToken faceVarying{"faceVarying"};
    // Visibility and purposes.
    TfToken visibility{"visibility"};
    TfToken invisible{"invisible"};
    TfToken inherited{"inherited"};
    TfToken visible{"visible"};
    TfToken purpose{"purpose"};
    // The trailing underscore is needed because default is a C++ keyword; the token text has none.
    TfToken default_{"default"};
    TfToken render{"render"};
    TfToken proxy{"proxy"};
    TfToken guide{"guide"};
    TfToken proxyPrim{"proxyPrim"};
    // Transforms and bounds.
    TfToken xformOpOrder{"xformOpOrder"};
    TfToken extent{"extent"};
    // Point-based geometry and meshes.
    TfToken points{"points"};
    TfToken normals{"normals"};
    TfToken velocities{"velocities"};
    TfToken faceVertexIndices{"faceVertexIndices"};
    TfToken faceVertexCounts{"faceVertexCounts"};
    TfToken holeIndices{"holeIndices"};
    TfToken subdivisionScheme{"subdivisionScheme"};
    TfToken interpolateBoundary{"interpolateBoundary"};
    TfToken faceVaryingLinearInterpolation{"faceVaryingLinearInterpolation"};
    TfToken triangleSubdivisionRule{"triangleSubdivisionRule"};
    TfToken catmullClark{"catmullClark"};
    TfToken loop{"loop"};
    TfToken bilinear{"bilinear"};
    // One token can serve several attributes: this is a value for the subdivision scheme as well
    // as for boundary interpolation.
    TfToken none{"none"};
    TfToken edgeAndCorner{"edgeAndCorner"};
    TfToken edgeOnly{"edgeOnly"};
    TfToken cornersPlus1{"cornersPlus1"};
    TfToken cornersPlus2{"cornersPlus2"};
    TfToken cornersOnly{"cornersOnly"};
    TfToken boundaries{"boundaries"};
    TfToken all{"all"};
    TfToken smooth{"smooth"};
    TfToken doubleSided{"doubleSided"};
    TfToken orientation{"orientation"};
    TfToken rightHanded{"rightHanded"};
    TfToken leftHanded{"leftHanded"};
    // Carries the full attribute name, namespace included, so it can be used directly for
    // attribute lookup.
    TfToken primvarsDisplayColor{"primvars:displayColor"};
    TfToken primvarsDisplayOpacity{"primvars:displayOpacity"};
    // Geometry subsets.
    TfToken elementType{"elementType"};
    TfToken indices{"indices"};
    TfToken familyName{"familyName"};
    TfToken face{"face"};
    TfToken point{"point"};
    TfToken edge{"edge"};
    // ValidateSubsets requires full cover of the elements for this family type alone.
    TfToken partition{"partition"};
    // ValidateSubsets has no test for this token by name; it rejects repeated indices for any type
    // other than unrestricted.
    TfToken nonOverlapping{"nonOverlapping"};
    // Also what GetFamilyType returns when a family has no recorded type.
    TfToken unrestricted{"unrestricted"};
    // Primvars.
    TfToken interpolation{"interpolation"};
    TfToken elementSize{"elementSize"};
    // Stage metrics.
    TfToken metersPerUnit{"metersPerUnit"};
    TfToken upAxis{"upAxis"};
    // Upper case in the text although the member is lower case; token comparison is
    // case-sensitive.
    TfToken y{"Y"};
    TfToken z{"Z"};
    // Cameras.
    TfToken projection{"projection"};
    TfToken perspective{"perspective"};
    TfToken orthographic{"orthographic"};
    TfToken horizontalAperture{"horizontalAperture"};
    TfToken verticalAperture{"verticalAperture"};
    TfToken horizontalApertureOffset{"horizontalApertureOffset"};
    TfToken verticalApertureOffset{"verticalApertureOffset"};
    TfToken focalLength{"focalLength"};
    TfToken clippingRange{"clippingRange"};
    TfToken clippingPlanes{"clippingPlanes"};
    TfToken fStop{"fStop"};
    TfToken focusDistance{"focusDistance"};
    TfToken exposure{"exposure"};
    TfToken stereoRole{"stereoRole"};
    TfToken mono{"mono"};
    // The text has a namespace colon, which a C++ member name cannot contain.
    TfToken shutterOpen{"shutter:open"};
    TfToken shutterClose{"shutter:close"};
};

// Used with an arrow, as in UsdGeomTokens->partition. Being inline, it is one object shared by
// every source file that includes this header.
inline constexpr TokenSetAccess<UsdGeomTokensType> UsdGeomTokens{};

} // namespace Ptv::Usd
