#pragma once

// What a stage composes, as lines of text that a stage brought up to date
// edit by edit and one composed afresh from the same layers must share.

#include "platform/usd/UsdStage.h"

#include <string>
#include <vector>

namespace UsdTest {

/// One line per prim, the pseudo-root first, then in the order of a walk
/// over every prim, instance proxies included: its path, type, specifier, state flags, child names in
/// order, the places its nodes hold in strength order, its custom data,
/// display name and variant selections; then one line per property with
/// its default value, time samples, connections or targets. With `nodes`
/// false the nodes are left out.
std::vector<std::string> describeStage(const Ptv::Usd::UsdStageRefPtr& stage, bool nodes = true);

/// The identifiers of the layers the stage uses, sorted, and its layer
/// stack in order.
std::vector<std::string> describeLayers(const Ptv::Usd::UsdStageRefPtr& stage);

} // namespace UsdTest
