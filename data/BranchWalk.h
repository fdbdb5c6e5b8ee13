#pragma once

#include <functional>

namespace Ptv::Data {

class BaseObject;

/// Walks a branch of data objects, each parent before its children and the
/// children in order, with a stack of its own: a branch nests as deep as the
/// file it was read from (folders in folders), deeper than the call stack
/// goes.
class BranchWalk
{
public:
    /// Calls the visit on the object and on every object below it; the
    /// children of an object whose visit answers false are left out. The
    /// children of an object are read once its visit has returned.
    static void preOrder(BaseObject* top, const std::function<bool(BaseObject*)>& visit);
};

} // namespace Ptv::Data
