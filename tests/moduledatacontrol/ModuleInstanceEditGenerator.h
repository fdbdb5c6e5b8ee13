#pragma once

// A random tester of the edits a module graph's instance nodes of a
// compositing graph are kept in step through: a package "comp" holding the
// compositing graph "Comp" (and a spare one), a module graph holding two
// MDL instance nodes whose path is Comp's URL (each kept in step by a
// synchronisation; the second's operands and links are edited as they
// stand), a node holding a compositing-graph instance of it (whose
// controller answers for the graph) and a node reading the first's output
// and feeding its input, with the graph's controller live. Each step draws
// an edit from a table holding every recorded edit of the data those
// nodes' synchronisation and controller follow (scripts/check-instance-edits.sh
// fails when one is in no row) and runs it in a frame drawn from plain,
// nested, nested and failing, cancelled after delivery, undone and redone,
// now and then with a listener that edits the instanced graph during the
// delivery, and now and then first in a frame that takes it back (failed
// by a throwing listener, or nested in a failing edit after its delivery),
// checked as a step is. After each step: what a frame takes back is as before the
// step, a redo is as the edit made; each synchronised instance follows the
// graph its path names now and no other (an input made in each graph of
// the package, then taken back, reaches it from that graph only); while
// that graph is the one the first was made of, the first's operands are
// what a first synchronisation with it makes, its links are only at
// outputs and operands that stand, and those it was built with (one into
// each input) feed the inputs they fed, under their names now; and the compositing-graph instance's
// controller answers as one built afresh on the data.

#include "support/SeedExploration.h"

namespace ModuleInstanceEditTest {

/// The tester: a seed's run makes its steps, checking after each, and
/// ends at the first failure; its largest state counts the inputs,
/// outputs, operands and links.
TestSupport::SeedTester editTester();

} // namespace ModuleInstanceEditTest
