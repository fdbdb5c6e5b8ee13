#pragma once

#include "iray/Canvas.h"
#include "iray/IRayCanvas.h"
#include "iray/InterfaceImplement.h"
#include "platform/rsdk/Render.h"

#include <QPointer>

#include <vector>

namespace Ptv::IRay {

class Context;

/// The canvases the renderer renders into, one per requested canvas kind,
/// in that order; rebuilt only when the kinds or the resolution change,
/// and copied before a render when somebody still holds them.
class IRayRenderTarget final : public InterfaceImplement<rsdk::IRender_target>
{
public:
    explicit IRayRenderTarget(Context* context);

    std::uint32_t get_canvas_count() const override { return static_cast<std::uint32_t>(m_entries.size()); }
    std::uint32_t get_canvas_type(std::uint32_t index) const override;
    const rsdk::ICanvas* get_canvas(std::uint32_t index) const override;
    rsdk::ICanvas* get_canvas(std::uint32_t index) override;
    const rsdk::ICanvas_parameters* get_canvas_parameters(std::uint32_t index) const override;

    std::size_t getCanvasCount() const { return m_entries.size(); }
    /// Null past the end.
    Canvas::SPtr getCanvas(std::size_t index) const;
    /// Empty past the end.
    std::string getCanvasName(std::size_t index) const;
    /// Canvases of the kinds at the resolution ("result" and "result_fp"
    /// with gamma 2.2); kept when nothing changed.
    void setupCanvases(const std::vector<std::int32_t>& kinds, std::uint64_t width, std::uint64_t height);
    void clearCanvases();
    bool setSubsampling(std::int32_t factor);
    /// Puts a copy in place of every canvas that is held beyond the target
    /// (by a delivered result), so that the next render writes into the
    /// copy and the holder's pixels stay as they were delivered.
    void renewHeldCanvases();

private:
    ~IRayRenderTarget() override = default;

    struct Entry
    {
        Canvas::SPtr canvas;
        rsdk::Handle<IRayCanvas> sdkCanvas;
    };

    QPointer<Context> m_context;
    std::vector<Entry> m_entries;
};

} // namespace Ptv::IRay
