#pragma once

// Rendering in the renderer SDK stand-in: render contexts with their options,
// and the render target, progress and ready callbacks the program
// implements.
//
// A render fills every canvas of the target with the colour of its canvas
// name (see `IRender_context`); it does no light transport.

#include "platform/rsdk/Data.h"
#include "platform/rsdk/Image.h"

namespace rsdk {

/// What the rendering configuration knows of a canvas name.
class ICanvas_parameters : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::CanvasParameters;

    /// The canvas type code: the position of the name in the list
    /// "result", "result_fp", "diffuse", "specular", "glossy", "emission",
    /// "shadow", "alpha", "depth", "distance", "State::parametric_uv",
    /// "generated_material_id", "material_id", "object_id", "irradiance",
    /// "texture_coordinate[0]", "State::normal", "ambient_occlusion",
    /// "normal".
    virtual std::uint32_t get_type() const = 0;
    virtual const char* get_name() const = 0;
};

class IRender_target_base : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::RenderTargetBase;
};

/// The canvases a render writes into.
class IRender_target : public IRender_target_base
{
public:
    using Base = IRender_target_base;
    static constexpr Iid IID = Iid::RenderTarget;

    virtual std::uint32_t get_canvas_count() const = 0;
    /// Type code of the canvas of an index (see `ICanvas_parameters`);
    /// 4294967295 when unknown.
    virtual std::uint32_t get_canvas_type(std::uint32_t index) const = 0;
    /// The canvas (a new reference), null past the end.
    virtual const ICanvas* get_canvas(std::uint32_t index) const = 0;
    virtual ICanvas* get_canvas(std::uint32_t index) = 0;
    /// What the canvas of an index is (a new reference), null when unknown.
    virtual const ICanvas_parameters* get_canvas_parameters(std::uint32_t index) const = 0;
};

/// Told the progress of a render, from the render's thread.
class IProgress_callback : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ProgressCallback;

    virtual void progress(double value, const char* area, const char* message) = 0;
};

/// Told the result of an asynchronous render, from the render's thread.
class IReady_callback : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ReadyCallback;

    virtual void ready(std::int32_t result) = 0;
};

/// A render context of one scene and render mode.
///
/// Options, with their types and values when made: "scheduler_mode"
/// String "batch", "ui_responsiveness" Float32 0.5, "interactive_update_interval"
/// Float32 0.1, "batch_update_interval" Float32 1.0, "min_samples_per_update"
/// Uint32 1, "video_mode" String "streaming", "video_format" String
/// "h264", "video_maxlag" Uint32 3, "video_bitrate" Uint32 5000000,
/// "video_framerate" Uint32 15, "bridge_address" String "",
/// "bridge_security_token" String "".
///
/// A render writes every canvas of the target, each pixel in the colour of
/// its canvas name: "result" and "result_fp" (1.0, 0.5, 0.25, 1.0),
/// "irradiance" (0.25, 0.5, 1.0, 1.0), "alpha" (1.0, 1.0, 1.0, 1.0), every
/// other canvas (0.5, 0.5, 0.5, 1.0); it tells the progress callback
/// (value 1.0, area "rendering", message "frame") once. Frames are counted
/// per transaction; a render answers 1 (converged) once the frames times
/// "min_samples_per_update" reach the scene options' Sint32 attribute
/// "progressive_rendering_max_samples" (1 when absent), else 0.
class IRender_context : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::RenderContext;

    /// The option (a new reference), null for an unknown name.
    virtual const IInterface* get_option(const char* name) const = 0;
    /// 0 set (a copy of the value); -1 unknown name; -2 a value of another
    /// type; other codes only when scripted ("IRender_context::set_option").
    virtual std::int32_t set_option(const char* name, const IInterface* value) = 0;
    /// Renders one frame on the caller's thread: 0 or 1 (see above); -2 a
    /// closed transaction; -3 null transaction or target; other codes only
    /// when scripted ("IRender_context::render").
    virtual std::int32_t render(ITransaction* transaction, IRender_target_base* target,
                                IProgress_callback* callback) = 0;
    /// Renders one frame on a thread of the stand-in and hands the result
    /// (as `render` gives it, or the next code scripted as
    /// "IReady_callback::ready") to the ready callback: 0 started; -2 a
    /// render of this context is running; -3 null transaction or target;
    /// other codes only when scripted ("IRender_context::render_async").
    virtual std::int32_t render_async(ITransaction* transaction, IRender_target_base* target,
                                      IReady_callback* ready, IProgress_callback* callback) = 0;
    /// Asks a running render to stop; its result is then -1. 0 asked, -1 no
    /// render was running.
    virtual std::int32_t cancel_render(std::int32_t level) = 0;
};

} // namespace rsdk
