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
// Each root prim is composed under its own name unless the names given
// say another (two sources whose root prims have one name are kept apart
// so); the functions mapping paths between source and target apply them.
//
// Removing a per-root reference removes the target's prim of each root
// prim's name under the path, with everything authored there: content a
// user authored at such a path is removed with it.

#include "scene/sync/USDRootPrimNames.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdStage.h"

namespace Ptv::SceneGraph {

/// References the source under the path of the target (an over is authored
/// there unless a prim exists); false for a null stage or a source without
/// root layer identifier. A source referenced root prim by root prim has
/// its root prims under the names given.
bool addReferenceUSDStage(const UsdStageRefPtr& target, const SdfPath& path, const UsdStageRefPtr& source,
                          const USDRootPrimNames& names = USDRootPrimNames());
/// Removes what `addReferenceUSDStage` added for that source (its root
/// prims of now under their own names).
bool removeReferenceUSDStage(const UsdStageRefPtr& target, const SdfPath& path, const UsdStageRefPtr& source);
/// The same for a source referenced with the names: for one referenced
/// root prim by root prim, the target's prims of the root prims given names,
/// and no other.
bool removeReferenceUSDStage(const UsdStageRefPtr& target, const SdfPath& path, const UsdStageRefPtr& source,
                             const USDRootPrimNames& names);
/// Where the prim at the source path stands in the target once the source
/// is referenced at the target path with those names.
SdfPath toReferencedUSDPath(const UsdStageRefPtr& source, const SdfPath& sourcePath, const SdfPath& path,
                            const USDRootPrimNames& names);
/// The source path of the prim at the target path, the other way round;
/// empty when the target path is not where that source composes anything
/// (a root prim's own name given to another of the source's root prims).
SdfPath fromReferencedUSDPath(const UsdStageRefPtr& source, const SdfPath& targetPath, const SdfPath& path,
                              const USDRootPrimNames& names);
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
