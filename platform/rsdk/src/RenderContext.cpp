/*
 * Simulates a renderer: a frame fills the target's canvases with a fixed colour per canvas type
 * and counts samples until the result is converged. The synchronous call draws on the caller's
 * thread, while the asynchronous one posts a task to the scene's render queue and reports through
 * the ready callback. Both draw through the same frame routine, and scripted results can replace
 * their outcome. Callbacks may destroy the context, so a shared flag tells the code after a
 * callback whether members may still be used.
 */
#include "platform/rsdk/src/RenderContext.h"

#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/SceneState.h"
#include "platform/rsdk/src/Transaction.h"

#include <array>
#include <atomic>
#include <memory>
#include <map>
#include <mutex>

namespace rsdk::impl {

namespace {

// The position in this table is the canvas type code, used in both directions by the functions at
// the end and by patternOf. An entry put in the middle would shift the codes after it.
const std::array<const char*, 19>& canvasNames()
{
    static const std::array<const char*, 19> names = {
        "result",      "result_fp",  "diffuse", "specular",  "glossy",
        "emission",    "shadow",     "alpha",   "depth",     "distance",
        "State::parametric_uv", "generated_material_id", "material_id", "object_id", "irradiance",
        "texture_coordinate[0]", "State::normal", "ambient_occlusion", "normal"};
    return names;
}

/// The colour a render writes into a canvas of that type code.
std::array<float, 4> patternOf(std::uint32_t type)
{
    // By the name table, 0 and 1 are "result" and "result_fp", 7 is "alpha" and 14 is
    // "irradiance". Any other code gets grey, even one outside the table.
    switch (type) {
    case 0:
    case 1:
        return {1.0f, 0.5f, 0.25f, 1.0f};
    case 14:
        return {0.25f, 0.5f, 1.0f, 1.0f};
    case 7:
        return {1.0f, 1.0f, 1.0f, 1.0f};
    default:
        return {0.5f, 0.5f, 0.5f, 1.0f};
    }
}

class RenderContext final : public Object<IRender_context>
{
public:
    // m_scene is read from m_state, not from the parameter, which has been moved from by then;
    // this relies on m_state being declared first.
    RenderContext(std::shared_ptr<SdkState> state, std::string renderMode, std::string options)
        : m_state(std::move(state)), m_scene(m_state->scene), m_renderMode(std::move(renderMode)),
          m_options(std::move(options))
    {
        const auto option = [&](const char* name, const char* type) {
            return m_values.create(name, type);
        };
        // The options created here are the full set: set_option refuses other names, and the type
        // given here is the one a new value must have.
        option("scheduler_mode", "String")->text = "batch";
        option("ui_responsiveness", "Float32")->setNumber(0.5);
        option("interactive_update_interval", "Float32")->setNumber(0.1);
        option("batch_update_interval", "Float32")->setNumber(1.0);
        // Must exist, because converged reads it without a null check.
        option("min_samples_per_update", "Uint32")->setNumber(1);
        option("video_mode", "String")->text = "streaming";
        option("video_format", "String")->text = "h264";
        option("video_maxlag", "Uint32")->setNumber(3);
        option("video_bitrate", "Uint32")->setNumber(5000000);
        option("video_framerate", "Uint32")->setNumber(15);
        option("bridge_address", "String");
        option("bridge_security_token", "String");
    }
    ~RenderContext() override
    {
        // A callback of the render may let go of the context on the render
        // thread, where the cancel cannot wait: the task then goes on
        // without it.
        *m_alive = false;
        // The flag is cleared before this call, so a task still inside a callback finds it false
        // afterwards and leaves the members alone.
        m_scene->renders.cancel(this);
    }

    const IInterface* get_option(const char* name) const override
    {
        std::lock_guard lock(m_mutex);
        const auto node = name ? m_values.find(name) : nullptr;
        // The view is made on a clone, so changing it does not alter the context; set_option is
        // the way to do that.
        return node ? makeDataView(node->clone(), nullptr) : nullptr;
    }
    std::int32_t set_option(const char* name, const IInterface* value) override
    {
        std::lock_guard lock(m_mutex);
        const auto node = name ? m_values.find(name) : nullptr;
        if (!node)
            return -1;
        const auto source = dataNodeOf(value);
        // Types must match exactly, with no conversion between number types: a "Float32" value for
        // "video_maxlag", a "Uint32", gives -2.
        if (!source || source->typeName != node->typeName)
            return -2;
        int scripted = 0;
        if (Library::get().takeScript("IRender_context::set_option", scripted) && scripted != 0)
            return scripted;
        assignData(*node, *source);
        return 0;
    }
    std::int32_t render(ITransaction* transaction, IRender_target_base* target, IProgress_callback* callback) override
    {
        if (!transaction || !target)
            return -3;
        if (!transaction->is_open())
            return -2;
        ++m_state->counters->renderCalls;
        // Here any scripted result ends the call, 0 included, and no canvas is touched. In
        // render_async a scripted 0 lets the render go on.
        int scripted = 0;
        if (Library::get().takeScript("IRender_context::render", scripted))
            return scripted;
        const std::shared_ptr<std::atomic<bool>> alive = m_alive; // the callback may end the context
        return renderFrame(transaction, target, callback, *alive);
    }
    std::int32_t render_async(ITransaction* transaction, IRender_target_base* target, IReady_callback* ready,
                              IProgress_callback* callback) override
    {
        if (!transaction || !target || !ready)
            return -3;
        // Tests and claims in one atomic step, so of two calls at the same time one gets -2. The
        // claim lasts until the task is done, and the scripted failure below has to give it back.
        if (m_running.exchange(true))
            return -2;
        ++m_state->counters->renderCalls;
        int scripted = 0;
        if (Library::get().takeScript("IRender_context::render_async", scripted) && scripted != 0) {
            m_running = false;
            return scripted;
        }
        // Clears a cancel left from an earlier render; done before the post, so that a cancel of
        // this one is not lost.
        m_cancelled = false;
        // The handles keep the caller's objects alive until the task is finished. The context
        // itself is captured as a plain pointer, which is why the alive flag comes along.
        auto task = [this, alive = m_alive, transaction = Handle<ITransaction>::retained(transaction),
                     target = Handle<IRender_target_base>::retained(target),
                     ready = Handle<IReady_callback>::retained(ready),
                     callback = Handle<IProgress_callback>::retained(callback)] {
            m_scene->renderHold.wait(m_cancelled);
            // A transaction ended under the update refuses it, cancelled or
            // not.
            std::int32_t result = -2;
            if (transaction->is_open())
                result = m_cancelled ? -1 : renderFrame(transaction.get(), target.get(), callback.get(), *alive);
            // Replaces the result after the frame was drawn, so the canvases are filled even when
            // a failure is reported.
            int scripted = 0;
            if (Library::get().takeScript("IReady_callback::ready", scripted))
                result = scripted;
            // Released before the ready callback, so that the callback can start the next render
            // at once.
            if (*alive)
                m_running = false;
            ready->ready(result); // the last step: the program may end the context here too
        };
        m_scene->renders.post(this, std::move(task));
        return 0;
    }
    std::int32_t cancel_render(std::int32_t) override
    {
        if (!m_running)
            return -1;
        // Set before the wake, so a task held back sees it when it goes on. The call does not
        // wait: the task reports -1 through its callback, but a frame already being drawn is not
        // interrupted.
        m_cancelled = true;
        m_scene->renderHold.wake();
        return 0;
    }

private:
    std::int32_t renderFrame(ITransaction* transaction, IRender_target_base* base, IProgress_callback* callback,
                             const std::atomic<bool>& alive)
    {
        const auto target = queryInterface<IRender_target>(base);
        if (!target)
            return -3;
        for (std::uint32_t i = 0; i < target->get_canvas_count(); ++i) {
            Handle<ICanvas> canvas(target->get_canvas(i));
            // Just the first layer is drawn; a canvas without a tile is skipped and does not fail
            // the frame.
            Handle<ITile> tile(canvas ? canvas->get_tile(0) : nullptr);
            if (!tile)
                continue;
            const std::array<float, 4> colour = patternOf(target->get_canvas_type(i));
            const std::uint32_t width = tile->get_resolution_x();
            const std::uint32_t height = tile->get_resolution_y();
            for (std::uint32_t y = 0; y < height; ++y) {
                for (std::uint32_t x = 0; x < width; ++x)
                    tile->set_pixel(x, y, colour.data());
            }
        }
        if (callback)
            callback->progress(1.0, "rendering", "frame");
        if (!alive)
            return -1; // the callback let go of the context
        // 1 tells the caller that the image is converged, 0 that more frames are needed.
        return converged(transaction) ? 1 : 0;
    }
    /// Counts the frame of the transaction; true once enough samples are
    /// taken.
    bool converged(ITransaction* transaction)
    {
        // Without the options element or its attribute one sample is enough, so with the default
        // settings the first frame converges.
        double maximum = 1.0;
        if (Transaction* own = transactionOf(transaction)) {
            if (const auto options = own->find(m_options)) {
                if (const auto samples = options->attributes.find("progressive_rendering_max_samples"))
                    maximum = samples->number;
            }
        }
        std::lock_guard lock(m_mutex);
        // Another transaction restarts the count. Holding a reference keeps the old one alive, so
        // a new transaction cannot get its address and pass for it.
        if (m_frameTransaction.get() != transaction) {
            m_frameTransaction = Handle<ITransaction>::retained(transaction);
            m_frames = 0;
        }
        ++m_frames;
        // With 4 samples per update and a maximum of 10, the frames reach 4, 8 and 12, so the
        // third one converges.
        return double(m_frames) * m_values.find("min_samples_per_update")->number >= maximum;
    }

    std::shared_ptr<SdkState> m_state;
    std::shared_ptr<SceneState> m_scene;
    std::string m_renderMode;
    std::string m_options;
    // Guards the option values and the frame count; the flags below are atomic because the render
    // task and callers use them without it.
    mutable std::mutex m_mutex;
    AttributeSet m_values;
    Handle<ITransaction> m_frameTransaction;
    std::uint64_t m_frames = 0;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancelled{false};
    /// False once the context is destroyed; shared with the render task.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace

IRender_context* makeRenderContext(std::shared_ptr<SdkState> state, std::string renderMode, std::string options)
{
    return new RenderContext(std::move(state), std::move(renderMode), std::move(options));
}

std::uint32_t canvasTypeOf(const std::string& canvasName)
{
    const auto& names = canvasNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (canvasName == names[i])
            return static_cast<std::uint32_t>(i);
    }
    // The largest 32-bit value marks an unknown name, as 0 is the valid code of "result".
    return 4294967295u;
}

std::string canvasNameOf(std::uint32_t type)
{
    // The bound check keeps the code for an unknown name from indexing past the table.
    return type < canvasNames().size() ? canvasNames()[type] : "";
}

} // namespace rsdk::impl
