#pragma once

// Composing the stages of scenes into one another: a source stage is
// referenced under a prim of a target stage or attached as a payload of the
// target's default prim, and removed again the same way.
//
// A Y-up source with a default prim is referenced whole; any other source
// is referenced root prim by root prim, each by an over of its name under
// the target path (a Z-up source's transformable roots get the source
// transform followed by a -90 degree rotation about X), after which the
// material bindings of the referenced prims are aimed at the referenced
// copies of their materials.
//
// An arc that would compose the target into itself (the source is the
// target, or its composition reaches the target's root layer) is refused:
// nothing is authored and the adding function answers false.
//
// Removing a per-root reference removes the target's prim of each root
// prim's name under the path, with everything authored there: content a
// user authored at such a path is removed with it.

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdStage.h"

namespace Ptv::SceneGraph {

/// References the source under the path of the target (an over is authored
/// there unless a prim exists); false for a null stage or a source without
/// root layer identifier.
bool addReferenceUSDStage(const UsdStageRefPtr& target, const SdfPath& path, const UsdStageRefPtr& source);
/// Removes what `addReferenceUSDStage` added for that source.
bool removeReferenceUSDStage(const UsdStageRefPtr& target, const SdfPath& path, const UsdStageRefPtr& source);
/// Adds the source's root layer as a payload (no prim path, identity
/// offset) at the back of the prepend list of the target's default prim.
bool addPayloadUSDStage(const UsdStageRefPtr& target, const UsdStageRefPtr& source);
/// Removes that payload.
bool removePayloadUSDStage(const UsdStageRefPtr& target, const UsdStageRefPtr& source);
/// Leaves exactly one reference to the source's root layer (no prim path)
/// on the prim at the path.
bool replaceReferenceUSDStage(const UsdStageRefPtr& target, const SdfPath& path, const UsdStageRefPtr& source);
/// A new default stage referencing the source at "/root", with its metres
/// per unit, time-code range and render resolution.
UsdStageRefPtr createReferencingUSDStage(const UsdStageRefPtr& source);
/// The source itself when it is Y up with a default prim, otherwise a new
/// stage referencing it.
UsdStageRefPtr getNormalizedUSDStage(const UsdStageRefPtr& source);

} // namespace Ptv::SceneGraph
