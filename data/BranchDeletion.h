#pragma once

#include <vector>

namespace Ptv::Data {

class BaseObject;

/// Deletes detached data objects and everything they own, with a stack of
/// its own: a tree nests as deep as the file it was read from (folders in
/// folders), and destructors deleting children whose destructors delete
/// theirs would run out of the call stack. Every object still dies after
/// the objects it owns: before it is deleted, the children of its lists and
/// unions (its own or those of its members) are taken out and deleted the
/// same way, list by list in the order its members are destroyed, each list
/// in its order. A child keeps its parent until it dies.
class BranchDeletion
{
public:
    /// Deletes the objects, in order, and what they own.
    static void deleteAll(const std::vector<BaseObject*>& objects);
};

} // namespace Ptv::Data
