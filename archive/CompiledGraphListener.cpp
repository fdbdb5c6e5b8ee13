#include "archive/CompiledGraphListener.h"

#include "mvxdata/content/Graph.h"

namespace Ptv::MVXDataControl {

CompiledGraphListener::~CompiledGraphListener()
{
    m_document.reset();
}

CompiledGraphListener* CompiledGraphListener::find(const Ptv::MVXData::Content::Graph* graph)
{
    if (!graph)
        return nullptr;
    const std::size_t count = graph->listenerCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (auto* listener = dynamic_cast<CompiledGraphListener*>(graph->listenerAt(i)))
            return listener;
    }
    return nullptr;
}

CompiledGraphListener* CompiledGraphListener::getOrCreate(Ptv::MVXData::Content::Graph* graph)
{
    if (!graph)
        return nullptr;
    if (CompiledGraphListener* existing = find(graph))
        return existing;
    auto* listener = new CompiledGraphListener();
    graph->addListener(*listener);
    return listener;
}

} // namespace Ptv::MVXDataControl
