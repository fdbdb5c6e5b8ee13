#pragma once

#include <memory>

#include "data/ListenerBase.h"

namespace Ptv::MVXData::Content {
class Graph;
}

namespace Ptv::MVXDataControl {

class MVXASMDocument;

/// Marks a graph built from a compiled assembly and keeps that assembly
/// alive as long as the graph lives. A graph counts as compiled when it
/// carries this listener with a document set. At most one per graph, owned
/// by the graph; it hears no data messages.
class CompiledGraphListener : public Ptv::Data::ListenerBase
{
public:
    using DocumentPtr = std::shared_ptr<MVXASMDocument>;

    /// The graph's listener, attached (without document) first when it has
    /// none; null for null.
    static CompiledGraphListener* getOrCreate(Ptv::MVXData::Content::Graph* graph);
    /// The graph's listener when one is attached, else null.
    static CompiledGraphListener* find(const Ptv::MVXData::Content::Graph* graph);

    CompiledGraphListener() = default;
    ~CompiledGraphListener() override;
    CompiledGraphListener(const CompiledGraphListener&) = delete;
    CompiledGraphListener& operator=(const CompiledGraphListener&) = delete;

    bool isOwnedByObject() const override { return true; }
    Ptv::Data::ListenerPriority priority() const override { return 0; }
    std::int32_t interest() const override { return 0; }
    void notify(const Ptv::Data::DataMessage&) override {}

    /// Holds the assembly, releasing the previous one.
    void setDocument(DocumentPtr document) { m_document = std::move(document); }
    const DocumentPtr& getDocument() const { return m_document; }
    /// True when the graph was built from an assembly (a document is held).
    bool isCompiled() const { return m_document != nullptr; }

private:
    DocumentPtr m_document;
};

} // namespace Ptv::MVXDataControl
