#pragma once

#include <memory>

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Zel::MDLData::Content {
class MDLGraphNodeImplementationMVXInstance;
}

namespace Zel::MDLDataControl::Behavior {

/// Keeps a compositing-graph instance node of an MDL graph in step with the
/// compositing graph its path names: one parameter per value input (in
/// "mvx_parameters", holding a value of the input's type), one input
/// bridging per connectable input, one output bridging per output, the
/// five base parameters; the parameters and bridgings in the order of the
/// graph's inputs, the output bridgings in the order of its outputs.
/// Inputs and outputs that are added, removed, moved, renamed or retyped
/// are followed, and the node's inputs and the links that lose their
/// bridging are removed. Every edit is made inside the modification that
/// caused it (undo and redo bring them back themselves). A host creates
/// one per instance it wants kept current; the console tool creates none.
/// A folder or a resource first of the path's name hides every graph of
/// that name: the instance then follows none.
class SyncMDLMvxInstance
{
public:
    ~SyncMDLMvxInstance();
    SyncMDLMvxInstance(const SyncMDLMvxInstance&) = delete;
    SyncMDLMvxInstance& operator=(const SyncMDLMvxInstance&) = delete;

    static std::unique_ptr<SyncMDLMvxInstance> create();

    /// Follows the implementation (and its node) from now on and binds to
    /// the graph of its path; with a context, edits made while binding
    /// join it.
    void setup(Zel::MDLData::Content::MDLGraphNodeImplementationMVXInstance* implementation,
               Ptv::Data::ModificationContext* context);

    /// Appends to an instance implementation's "parameters" each base
    /// parameter it lacks: "$tiling" (1.0), "$directx_normal" (true),
    /// "$use_physical_size" (false), "$uvw" (0.0), "$normal_mapping_path"
    /// (0); inside the context when one is given. Nothing for an object of
    /// another kind.
    static void addCommonParameters(Ptv::Data::BaseObject* implementation, Ptv::Data::ModificationContext* context);

private:
    SyncMDLMvxInstance();

    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Zel::MDLDataControl::Behavior
