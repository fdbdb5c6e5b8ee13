/*
 * Keeps a list of entries, each pairing a pixel buffer with the canvas that presents it to the
 * renderer SDK. `setupCanvases` fills the list, after which the SDK fetches canvases by index and
 * the program fetches the buffers behind them. Before more rendering, `renewHeldCanvases` can move
 * the target off buffers that others still hold, so their pixels stay as they were.
 */
#include "iray/scene/IRayRenderTarget.h"

#include "iray/runtime/Context.h"
#include "platform/rsdk/Configuration.h"

#include <cstring>

namespace Ptv::IRay {

IRayRenderTarget::IRayRenderTarget(Context* context) : m_context(context)
{
}

std::uint32_t IRayRenderTarget::get_canvas_type(std::uint32_t index) const
{
    const rsdk::Handle<const rsdk::ICanvas_parameters> parameters(get_canvas_parameters(index));
    // The largest 32-bit value stands for "no parameters", as for an index out of range or a lost
    // configuration.
    return parameters ? parameters->get_type() : 4294967295u;
}

const rsdk::ICanvas* IRayRenderTarget::get_canvas(std::uint32_t index) const
{
    if (index >= m_entries.size() || !m_entries[index].sdkCanvas)
        return nullptr;
    m_entries[index].sdkCanvas->retain();
    return m_entries[index].sdkCanvas.get();
}

rsdk::ICanvas* IRayRenderTarget::get_canvas(std::uint32_t index)
{
    if (index >= m_entries.size() || !m_entries[index].sdkCanvas)
        return nullptr;
    m_entries[index].sdkCanvas->retain();
    return m_entries[index].sdkCanvas.get();
}

const rsdk::ICanvas_parameters* IRayRenderTarget::get_canvas_parameters(std::uint32_t index) const
{
    if (index >= m_entries.size() || !m_context)
        return nullptr;
    const auto configuration = m_context->getRenderingConfiguration();
    return configuration ? configuration->get_canvas_parameters(getCanvasName(index).c_str()) : nullptr;
}

Canvas::SPtr IRayRenderTarget::getCanvas(std::size_t index) const
{
    return index < m_entries.size() ? m_entries[index].canvas : nullptr;
}

std::string IRayRenderTarget::getCanvasName(std::size_t index) const
{
    return index < m_entries.size() && m_entries[index].sdkCanvas ? m_entries[index].sdkCanvas->getName()
                                                                  : std::string();
}

void IRayRenderTarget::setupCanvases(const std::vector<std::int32_t>& kinds, std::uint64_t width,
                                     std::uint64_t height)
{
    // Matching kinds, in order, and size keep the present buffers with their pixels. One
    // difference rebuilds them all: going from 640 to 800 wide replaces every entry.
    if (m_entries.size() == kinds.size()) {
        bool unchanged = true;
        for (std::size_t i = 0; i < kinds.size() && unchanged; ++i) {
            const Entry& entry = m_entries[i];
            unchanged = entry.sdkCanvas && entry.canvas && entry.canvas->getKind() == kinds[i]
                        && entry.canvas->getWidth() == width && entry.canvas->getHeight() == height;
        }
        if (unchanged)
            return;
    }
    // Dropped before the new buffers are made, so that old and new ones need not both fit in
    // memory unless someone else holds the old.
    m_entries.clear();
    m_entries.resize(kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        Canvas::SPtr canvas = Canvas::create(static_cast<CanvasKind>(kinds[i]), width, height);
        // Must come before the `IRayCanvas` is built, since that copies the gamma.
        if (canvas && (kinds[i] == KindResult || kinds[i] == KindResultFp))
            canvas->setGamma(2.2f);
        m_entries[i].canvas = canvas;
        m_entries[i].sdkCanvas = rsdk::Handle<IRayCanvas>(new IRayCanvas(canvas));
    }
}

void IRayRenderTarget::clearCanvases()
{
    m_entries.clear();
}

bool IRayRenderTarget::setSubsampling(std::int32_t factor)
{
    // Reaches only the tiles present now; `setupCanvases` does not carry the factor to tiles it
    // makes, so it has to be set again after a rebuild.
    for (Entry& entry : m_entries) {
        if (entry.sdkCanvas && entry.sdkCanvas->tile())
            entry.sdkCanvas->tile()->setDivisor(factor);
    }
    return true;
}

void IRayRenderTarget::renewHeldCanvases()
{
    for (Entry& entry : m_entries) {
        if (!entry.canvas || !entry.sdkCanvas)
            continue;
        IRayTileBase* tile = entry.sdkCanvas->tile();
        // The entry and the tile of its canvas hold the buffer; any further
        // holder reads the pixels it was given.
        const long ownHolders = tile ? 2 : 1;
        // With a tile, a count of 3 means one outside holder and leads to a copy; a count of 2
        // leaves the entry alone.
        if (entry.canvas.use_count() <= ownHolders)
            continue;
        const Canvas& held = *entry.canvas;
        Canvas::SPtr copy = Canvas::create(static_cast<CanvasKind>(held.getKind()), held.getWidth(), held.getHeight());
        // The copy gets the pixel type of its kind, which need not be that of the held buffer; the
        // byte copy below needs equal layouts, so otherwise the entry stays as it is.
        if (!copy || copy->getPixelType() != held.getPixelType())
            continue;
        std::memcpy(copy->getPixels(), held.getPixels(), static_cast<std::size_t>(held.byteSize()));
        copy->setGamma(held.getGamma());
        rsdk::Handle<IRayCanvas> presented(new IRayCanvas(copy));
        // The SDK may have set this gamma on the presented canvas alone, so it is carried over
        // separately from the buffer's.
        presented->set_gamma(entry.sdkCanvas->get_gamma());
        if (tile && presented->tile())
            presented->tile()->setDivisor(tile->getDivisor());
        // `held` refers into the old buffer, so the entry is replaced only after its last use.
        entry.canvas = std::move(copy);
        entry.sdkCanvas = std::move(presented);
    }
}

} // namespace Ptv::IRay
