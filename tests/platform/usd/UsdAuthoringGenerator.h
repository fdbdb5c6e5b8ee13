#pragma once

// A random tester of the USD stand-in's authoring calls: stages that
// reference, pay in and sublayer each other and a few more layers, edited
// by an operation drawn at random at each step from a table that holds
// every public authoring call of platform/usd (scripts/check-usd-authoring.sh
// fails when one is in no row). After each step every stage the step may
// have reached composes as a fresh stage of its root layer (with the same
// loads and unloads), and the composition work of the step (with the reads
// that compose what it dropped) stays within a bound of what changed: a
// road falling back to a whole build fails as a divergence does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace UsdTest {

/// A step whose composition work went over its bound: the authoring call,
/// the road it took (why the stepped road gave prims up, or whether prims
/// were composed whole, stepped in place or neither), the work against the
/// bound, and which seed, step and stage.
struct OverWork
{
    std::string operation;
    std::string road;
    double share = 0;
    std::string where;
};

/// What one seed did: the failure (empty when none: a stage composing
/// otherwise than a fresh one, a prim composed whole where the step does not
/// reach or on the stepped road, the stepped road's nodes over their bound),
/// the steps made, the first step whose composition work went over its
/// bound and how many did (which end no seed: the bound counts what the
/// fresh stages show, not the arc bookkeeping), each of them, and the most
/// the work of a step, and the stepped road's nodes, came to against their
/// bounds.
struct AuthoringRun
{
    std::string failure;
    size_t steps = 0;
    std::string overWork;
    size_t stepsOverWork = 0;
    std::vector<OverWork> overWorkShapes;
    double worstShareOfBound = 0;
    double worstSteppedShare = 0;
    /// Each step's composition work and the nodes the stepped road put in
    /// and took out in it, in the order made: the same seed makes the same
    /// counts whatever the process did before.
    std::vector<uint64_t> stepWork;
    std::vector<uint64_t> stepNodes;
};

/// Makes `steps` steps from the seed, checking after each; ends at the first
/// failure.
AuthoringRun runAuthoringSeed(unsigned seed, size_t steps);

/// The names of the operations the steps draw from ("UsdPrim::SetActive",
/// and the free functions by their names), each once.
std::vector<std::string> authoringOperations();

} // namespace UsdTest
