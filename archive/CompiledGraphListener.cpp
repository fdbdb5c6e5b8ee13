#include "archive/CompiledGraphListener.h"

#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/resources/AttachedListener.h"

namespace Ptv::MVXDataControl {

CompiledGraphListener::~CompiledGraphListener()
{
    m_document.reset();
}

CompiledGraphListener* CompiledGraphListener::find(const Ptv::MVXData::Content::Graph* graph)
{
    return findAttachedListener<CompiledGraphListener>(graph);
}

CompiledGraphListener* CompiledGraphListener::getOrCreate(Ptv::MVXData::Content::Graph* graph)
{
    return findOrAttachListener<CompiledGraphListener>(graph, [] { return new CompiledGraphListener(); });
}

} // namespace Ptv::MVXDataControl
