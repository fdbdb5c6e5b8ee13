/*
 * Gives list-style access to a layer's sublayer paths: size, index and search ask the layer each
 * time, and a null layer reads as empty and ignores edits. Only iteration uses a copy, taken at
 * the first walk. An edit through the proxy drops that copy and invalidates iterators already
 * handed out, while an edit made on the layer directly leaves the copy as it was.
 */
#include "platform/usd/SdfSubLayerProxy.h"

#include "platform/usd/SdfLayer.h"

#include <algorithm>
#include <deque>

namespace Ptv::Usd {

SdfSubLayerProxy::SdfSubLayerProxy(SdfLayer* layer)
    : m_layer(layer)
{
    refresh();
}

void SdfSubLayerProxy::refresh()
{
    m_taken = false;
    m_snapshot.clear();
}

const std::vector<std::string>& SdfSubLayerProxy::snapshot() const
{
    // A flag marks the copy as taken because an empty list is a valid copy too.
    if (!m_taken) {
        m_snapshot = m_layer ? m_layer->GetSubLayerPathList() : std::vector<std::string>();
        m_taken = true;
    }
    return m_snapshot;
}

size_t SdfSubLayerProxy::size() const
{
    return m_layer ? m_layer->GetNumSubLayerPaths() : 0;
}

std::string SdfSubLayerProxy::operator[](size_t index) const
{
    if (!m_layer)
        return std::string();
    const SdfLayer::SubLayerList& list = m_layer->SubLayerPaths();
    // An index past the end, such as 2 in a list of two, gives an empty string.
    return index < list.size() ? list[index].GetString() : std::string();
}

std::vector<std::string> SdfSubLayerProxy::GetList() const
{
    return m_layer ? m_layer->GetSubLayerPathList() : std::vector<std::string>();
}

void SdfSubLayerProxy::push_back(const std::string& identifier)
{
    Insert(-1, identifier);
}

void SdfSubLayerProxy::Insert(int index, const std::string& identifier)
{
    if (m_layer)
        m_layer->InsertSubLayerPath(identifier, index);
    refresh();
}

void SdfSubLayerProxy::Remove(const std::string& identifier)
{
    const int index = Find(identifier);
    // An identifier that is not found edits nothing, so the snapshot and its iterators stay valid.
    if (index >= 0)
        Erase(static_cast<size_t>(index));
}

void SdfSubLayerProxy::Erase(size_t index)
{
    if (m_layer)
        m_layer->RemoveSubLayerPath(static_cast<int>(index));
    refresh();
}

void SdfSubLayerProxy::clear()
{
    if (m_layer)
        m_layer->SetSubLayerPaths({});
    refresh();
}

int SdfSubLayerProxy::Find(const std::string& identifier) const
{
    if (!m_layer)
        return -1;
    return m_layer->FindSubLayerPath(identifier);
}

size_t SdfSubLayerProxy::Count(const std::string& identifier) const
{
    return m_layer ? m_layer->CountSubLayerPath(identifier) : 0;
}

} // namespace Ptv::Usd
