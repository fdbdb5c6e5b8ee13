#pragma once

// A random tester of the edits an MDL graph's instance nodes are kept in
// step through: a package "comp" holding the compositing graph "Comp" (and
// a spare one) and the MDL graph "inner", a package whose MDL graph holds
// two instance nodes of "Comp" (the first kept in step by a
// synchronisation, the second's bridgings edited as they stand), a node
// reading the first's output and feeding its bridged input, and an
// instance node of "inner", with the graph's controller live. Each step
// draws an edit from a table holding every recorded edit of the data those
// nodes' synchronisation and controllers follow (the lists' edits and the
// attributes' changes; scripts/check-instance-edits.sh fails when one is
// in no row) and runs it in a frame drawn from plain, nested, nested and
// failing, cancelled after delivery, undone and redone, now and then with a
// listener that edits the instanced graph during the delivery, and now and
// then first in a frame that takes it back (failed by a throwing listener,
// or nested in a failing edit after its delivery), checked as a step is. After each
// step: what a frame takes back is as before the step, a redo is as the
// edit made; the synchronised instance follows the compositing graph its
// path names now and no other (an input and an output rename made in each
// graph of the package, then taken back, reach it from that graph only);
// while that graph is the one it was made of, it holds what a fresh build
// of an instance of it holds and links only at bridgings that stand; and
// each instance node's controller equals one built afresh on the data.

#include "support/SeedExploration.h"

namespace MDLInstanceEditTest {

/// The tester: a seed's run makes its steps, checking after each, and
/// ends at the first failure; its largest state counts the outputs, inputs
/// and bridgings.
TestSupport::SeedTester editTester();

} // namespace MDLInstanceEditTest
