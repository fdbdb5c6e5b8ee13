// Text form of a compositing graph's controller tree, for comparing a
// controller that followed edits with one built anew from the data (tests
// and fuzzing).
#pragma once

#include <string>

namespace Ptv::MVXDataControl {
class CompGraphController;
}

namespace GraphTest {

/// Text form of the controller tree: node controllers (kind, uid,
/// identifier, connectors with what they are linked to), links sorted,
/// outputs, presets and root outputs.
std::string describeTree(const Ptv::MVXDataControl::CompGraphController& controller);

} // namespace GraphTest
