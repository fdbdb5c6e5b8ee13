#pragma once

// A random tester of the edits a graph-instance node is kept in step
// through: a package holding an instanced graph (and a spare graph beside
// it), a package whose graph holds instance nodes of it and filter nodes
// reading their outputs, with the graph controller of that graph live.
// Each step draws an edit from a table holding every recorded edit of the
// data the instance's synchronisation and its node controller follow (the
// lists' edits on the instanced graph's outputs and inputs, the graph's
// nodes, the nodes' links and the package's content; the attributes'
// changes of the outputs, inputs and links; the data controller's making of
// outputs and instance nodes; scripts/check-instance-edits.sh fails when
// one is in no row) and runs it in a frame drawn from plain, nested, nested
// and failing, cancelled after delivery, undone and redone, now and then
// with a listener that edits the instanced graph during the delivery, and
// now and then first in a frame that takes it back (failed by a throwing
// listener, or nested in a failing edit after its delivery), checked as a
// step is.
// After each step: what a frame takes back is as before the step, a redo
// is as the edit made; each instance has one bridging and one output per
// output of the instanced graph in its order, links only at outputs that
// stand, and a synchronisation that says so; each live node controller is
// an instance (or a ghost) with the description a whole build makes and
// the instanced graph's connectable inputs; the work the node controllers
// did to follow the step (mvxdatacontrol/graph/InstanceRefreshWork.h)
// stays within a bound of what changed in what they show, so that a road
// falling back to a whole build fails as a divergence does; and now and
// then the whole controller tree equals one built afresh on the data.

#include <cstddef>
#include <string>
#include <vector>

#include "support/SeedExploration.h"

namespace InstanceEditTest {

/// What one seed did; the largest state counts (outputs, inputs and links of the
/// instanced graph and of the nodes reading it; of the function world, its
/// inputs and the callers' links) and the most the refresh work of a step
/// came to against its bound.
using EditRun = TestSupport::SeedRun;

/// Makes `steps` steps from the seed, checking after each; ends at the
/// first failure. `size` outputs and inputs are made at the start.
EditRun runEditSeed(unsigned seed, std::size_t steps, std::size_t size = 3);

/// Makes `steps` steps of one kind of edit (a row of the table, in the
/// plain frame) on a state of `size` outputs, inputs and links, with no
/// check: what the exploration counts the instructions of at two sizes.
void runEditSteps(const std::string& operation, std::size_t size, std::size_t steps);

/// The names of the edits the steps draw from ("Graph::graphOutputs.insert",
/// "DataController::createInstanceNode"), each once.
std::vector<std::string> editOperations();

/// The same for the callers of a function named by their URL: a package
/// holding the called function "fb" (and a spare one), a package whose
/// function's body holds two nodes calling it, with that body's controller
/// live. Each step draws from the recorded edits of what the caller's
/// synchronisation and its node controller follow, in a frame drawn as
/// above, now and then with a listener that edits the called function's
/// inputs during the delivery; after each step the frame's promise holds,
/// each caller's synchronisation follows the function its URL names, and
/// the callers' controllers equal ones built afresh. `size` inputs are
/// made at the start.
EditRun runFunctionEditSeed(unsigned seed, std::size_t steps, std::size_t size = 3);
/// The names of the edits those steps draw from, each once.
std::vector<std::string> functionEditOperations();

} // namespace InstanceEditTest
