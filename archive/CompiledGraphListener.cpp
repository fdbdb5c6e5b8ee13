/*
 * Finds or attaches the listener that ties a graph to its compiled assembly, through the shared
 * attached-listener helpers.
 */
#include "archive/CompiledGraphListener.h"

#include "mvxdata/content/Graph.h"
#include "data/AttachedListener.h"

namespace Ptv::MVXDataControl {

CompiledGraphListener::~CompiledGraphListener()
{
    m_document.reset();
}

CompiledGraphListener* CompiledGraphListener::find(const Ptv::MVXData::Content::Graph* graph)
{
    return Ptv::Data::findAttachedListener<CompiledGraphListener>(graph);
}

CompiledGraphListener* CompiledGraphListener::getOrCreate(Ptv::MVXData::Content::Graph* graph)
{
    // A listener made here leaves isCompiled false until setDocument is given a document.
    return Ptv::Data::findOrAttachListener<CompiledGraphListener>(graph, [] { return new CompiledGraphListener(); });
}

} // namespace Ptv::MVXDataControl
