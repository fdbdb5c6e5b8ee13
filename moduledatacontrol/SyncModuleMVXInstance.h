#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::Module {
class PropertyDesc;
}

namespace Ptv::MVXData::Content {
class Graph;
}

namespace Zel::MDLData::Content {
class MDLGraphNodeImplementationMDLInstance;
}

namespace Zel::ModuleDataControl::Behavior {

/// Keeps a module graph node that instances a compositing graph (an MDL
/// instance whose path is the graph's object URL) in step with that graph:
/// its operands list the four common parameters ("$intern:" names), the
/// graph's base parameters ("$" names) and the graph's inputs (value inputs
/// first, then connectable ones), in that order; an operand that stands for
/// an input follows the input's new identifiers, and so do the connections
/// that feed it; connections that read an output of the node that the graph
/// loses are removed; a new path is followed. Every edit is made in the
/// modification that caused it, so it is undone with it.
class SyncModuleMVXInstance
{
public:
    using GraphBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>;

    SyncModuleMVXInstance();
    ~SyncModuleMVXInstance();
    SyncModuleMVXInstance(const SyncModuleMVXInstance&) = delete;
    SyncModuleMVXInstance& operator=(const SyncModuleMVXInstance&) = delete;

    /// Whether the object is an MDL instance whose path names a compositing
    /// graph below the packages list.
    static bool appliesTo(const Ptv::Data::BaseObject* object);
    /// Follows the implementation (and its node) from now on; the graph its
    /// path names is looked up at once.
    void attach(Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance* implementation,
                Ptv::Data::ModificationContext* context);

    /// The four common parameters of every compositing graph instance, in
    /// the group "Common Parameters": "$intern:tiling" (float 1),
    /// "$intern:directx_normal" (true), "$intern:use_physical_size" (false)
    /// and "$intern:uvw" (a plug-in value holding none).
    static std::vector<std::shared_ptr<Ptv::Module::PropertyDesc>> addCommonParameters();
    /// The item the implementation's path names below the packages list
    /// holding it, of any kind (a folder or a resource first of the name
    /// hides the graphs of it); null when it names none.
    static Ptv::Data::BaseObject* resolveObject(
        const Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance& implementation);
    /// The compositing graph the implementation's path names below the
    /// packages list holding it; null when it names none.
    static GraphBox resolveGraph(const Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance& implementation);
    static QString tr(const char* text);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Zel::ModuleDataControl::Behavior
