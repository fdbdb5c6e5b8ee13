#pragma once

#include <memory>
#include <vector>

#include "iray/types/Data.h"
#include "mdldatacontrol/MDLParametersController.h"

namespace Zel::MDLData::Content {
class MDLGraphNodeImplementationMDLInstance;
}

namespace Zel::MDLDataControl {

/// The parameters of an array constructor node, whose arguments are the
/// array's elements: besides following the argument list, it empties it or
/// fills it from a list of values, each in one undo step. Both refuse
/// (answer false, change nothing) unless the node instances the renderer's
/// array constructor, so without a renderer they refuse, except emptying a
/// list that is empty already.
class MDLDynamicParametersController : public MDLParametersController
{
public:
    explicit MDLDynamicParametersController(const NodeBox& node);
    ~MDLDynamicParametersController() override;

    static std::shared_ptr<MDLDynamicParametersController> create(const NodeBox& node);

    /// "Clear parameters": every argument removed; true, recording nothing,
    /// when there is none.
    bool clear();
    /// "Generate array constructor parameters": one argument per value, in
    /// order, replacing the former ones. The values must share a type name
    /// and not be arrays; an empty list clears. True when the step was
    /// made.
    bool setParametersValue(const std::vector<Ptv::IRay::Data::SPtr>& values);

private:
    /// The instance implementation of the followed list, when it instances
    /// the renderer's array constructor; null otherwise.
    Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance* arrayConstructorInstance() const;
};

} // namespace Zel::MDLDataControl
