#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdatacontrol/io/DataNotifier.h"

namespace Ptv::Data {
class BaseObject;
class DataMessage;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class FuncGraph;
class Function;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl::Behavior {

/// Keeps the `type` of every package function equal to the type of its
/// root node (the node its graph's `rootnode` names): 65536 without root
/// node, 0 when the uid names no node. One shared object for the whole
/// program; it follows the root node of each function graph it is attached
/// to. Corrections are written in the context of the triggering edit;
/// attaching writes nothing.
class SyncFunctionType : public Ptv::Data::ListenerBridge<1, 2>
{
public:
    /// The type of a function without root node.
    static constexpr std::uint32_t NoRootType = 0x10000;

    /// Only structs are looked at (`appliesTo`, `offered`): the notifier
    /// hands it no attribute, list or union.
    static constexpr DataNotifier::Functor::KindMask objectKinds =
        DataNotifier::Functor::kindBit(Ptv::Data::BaseObject::Kind::Struct);

    /// Whether the object is a function whose value is a function graph.
    static bool appliesTo(Ptv::Data::BaseObject* object);

    SyncFunctionType();
    ~SyncFunctionType() override;
    SyncFunctionType(const SyncFunctionType&) = delete;
    SyncFunctionType& operator=(const SyncFunctionType&) = delete;

    void attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);
    void onRootNodeChanged(const Ptv::Data::DataMessage& message);
    void onRootNodeTypeChanged(const Ptv::Data::DataMessage& message);
    /// Works out the type the function should have and, with a context,
    /// sets it.
    void synchronize(Ptv::MVXData::Content::FuncGraph& graph, Ptv::MVXData::Content::Function& function,
                     Ptv::Data::ModificationContext* context);

    /// Number of function graphs whose root node is followed now.
    std::size_t followedRootCount() const;

private:
    /// The watch of one graph's root node.
    struct RootWatch
    {
        Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FuncGraph> graph;
        std::unique_ptr<Ptv::Data::ListenerBridge<1, 2>> watcher;
    };

    void followRoot(Ptv::MVXData::Content::FuncGraph& graph, Ptv::Data::BaseObject* rootType);
    /// Drops the watches of graphs that died.
    void purgeWatches();

    std::unordered_map<const Ptv::MVXData::Content::FuncGraph*, RootWatch> m_watches;
    std::size_t m_purgeAt = 64;
};

} // namespace Ptv::MVXDataControl::Behavior
