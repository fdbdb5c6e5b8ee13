/*
 * Gives typed access to a camera element in the renderer database. Construction creates the
 * element with default optics if the name is not there yet, then attaches three controllers to the
 * same name. Getters read the element on each call and keep no copy; setters first call the
 * matching getter and pass the comparison to Data::write, which skips the edit when nothing would
 * change. The controllers are shared, so a caller may hold one longer than the camera object.
 */
#include "iray/scene/Camera.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/scene/BackplateController.h"
#include "iray/scene/DepthOfFieldController.h"
#include "iray/scene/SceneElement.h"
#include "iray/scene/ToneMapperController.h"
#include "platform/rsdk/SceneElements.h"

namespace Ptv::IRay {

// The state behind a camera. The controllers stay null until the constructor has looked for the
// element and, if need be, tried to create it.
class Camera::Data
{
public:
    Data(Context* context, const std::string& name) : element(context, name, "Camera") {}

    /// Creates the camera with its default optics in one counted
    /// transaction; aborted when creating or storing fails.
    bool createDefaultCamera()
    {
        // Opened for the element: a slot of the opening may end it (and the
        // camera with it).
        TransactionGuard guard = element.openCounted();
        if (!guard.isValid())
            return false;
        bool made = element.create(guard.get());
        if (made) {
            // The defaults are set between create and store, so the camera is stored with them
            // already in place.
            rsdk::ICamera* camera = element.get();
            camera->set_focal(50.0);
            camera->set_aperture(44.0);
            camera->set_aspect(1.0);
            camera->set_resolution_x(512);
            camera->set_resolution_y(512);
            // The window spans the full 512 by 512 resolution, which fits the aspect ratio of 1.
            camera->set_window(0, 0, 512, 512);
            camera->set_clip_min(0.1);
            camera->set_clip_max(1000.0);
            camera->set_offset_x(0.0);
            made = element.store(guard.get());
        }
        // Reached after a failed create or a failed store, so neither leaves a half-made camera in
        // the transaction.
        if (!made)
            guard.abort();
        return made;
    }

    /// Writes through the camera interface unless `unchanged` holds.
    bool write(bool unchanged, const std::function<void(rsdk::ICamera*)>& setter)
    {
        // An unchanged value counts as success without an edit. When the getter failed, the flag
        // is false and the write is still tried, so its result decides the answer.
        if (unchanged)
            return true;
        return element.writeElement([&](rsdk::ICamera* camera) {
            setter(camera);
            return true;
        });
    }

    std::shared_ptr<ToneMapperController> toneMapper;
    std::shared_ptr<BackplateController> backplate;
    std::shared_ptr<DepthOfFieldController> depthOfField;
    SceneElement<rsdk::ICamera> element;
};

Camera::Camera(Context* context, const std::string& name) : m_data(new Data(context, name))
{
    // Must be asked before createDefaultCamera, as afterwards a new camera cannot be told from an
    // old one; the tone mapper step below needs the answer too.
    const bool existed = m_data->element.exists();
    if (!existed)
        m_data->createDefaultCamera();
    // The openings may end the context in a slot: the record follows it.
    m_data->toneMapper = std::make_shared<ToneMapperController>(m_data->element.getContext(), name);
    // Left out for a camera that was already in the database, so that opening it does not reset
    // its tone mapping.
    if (!existed)
        m_data->toneMapper->reset();
    m_data->backplate = std::make_shared<BackplateController>(m_data->element.getContext(), name);
    m_data->depthOfField = std::make_shared<DepthOfFieldController>(m_data->element.getContext(), name);
}

Camera::~Camera()
{
    delete m_data;
}

const std::string& Camera::getName() const
{
    return m_data->element.getName();
}

std::shared_ptr<ToneMapperController> Camera::getToneMapperController() const
{
    return m_data->toneMapper;
}

std::shared_ptr<BackplateController> Camera::getBackplateController() const
{
    return m_data->backplate;
}

std::shared_ptr<DepthOfFieldController> Camera::getDepthOfFieldController() const
{
    return m_data->depthOfField;
}

bool Camera::exists() const
{
    return m_data->element.exists();
}

bool Camera::getFocalLength(float& value) const
{
    // The output is assigned inside the callback only, so it keeps the caller's value when the
    // callback does not run. The other getters work the same way.
    return m_data->element.readElement([&](const rsdk::ICamera* camera) {
        value = static_cast<float>(camera->get_focal());
        return true;
    });
}

bool Camera::getAperture(float& value) const
{
    return m_data->element.readElement([&](const rsdk::ICamera* camera) {
        value = static_cast<float>(camera->get_aperture());
        return true;
    });
}

bool Camera::getAspectRatio(float& value) const
{
    return m_data->element.readElement([&](const rsdk::ICamera* camera) {
        value = static_cast<float>(camera->get_aspect());
        return true;
    });
}

bool Camera::isOrthographic(bool& value) const
{
    return m_data->element.readElement([&](const rsdk::ICamera* camera) {
        value = camera->get_orthographic();
        return true;
    });
}

bool Camera::getResolution(std::uint64_t& x, std::uint64_t& y) const
{
    return m_data->element.readElement([&](const rsdk::ICamera* camera) {
        x = camera->get_resolution_x();
        y = camera->get_resolution_y();
        return true;
    });
}

bool Camera::getWindow(std::uint64_t& xLow, std::uint64_t& yLow, std::uint64_t& xHigh, std::uint64_t& yHigh) const
{
    return m_data->element.readElement([&](const rsdk::ICamera* camera) {
        std::int32_t window[4] = {};
        camera->get_window(window[0], window[1], window[2], window[3]);
        // Going through 32 unsigned bits keeps a negative edge from being sign-extended: -1 comes
        // out as 4294967295, which setWindow turns back into -1.
        xLow = static_cast<std::uint32_t>(window[0]);
        yLow = static_cast<std::uint32_t>(window[1]);
        xHigh = static_cast<std::uint32_t>(window[2]);
        yHigh = static_cast<std::uint32_t>(window[3]);
        return true;
    });
}

bool Camera::getClipRange(double& nearClip, double& farClip) const
{
    return m_data->element.readElement([&](const rsdk::ICamera* camera) {
        // Both distances are handed out as double, without the narrowing to float that the optics
        // getters do.
        nearClip = camera->get_clip_min();
        farClip = camera->get_clip_max();
        return true;
    });
}

bool Camera::setFocalLength(float value)
{
    float current = 0.0f;
    // The && keeps a failed read from counting as a match. The comparison is made in float: a
    // stored 0.1 reads back as 0.1f, so setting 0.1f leaves the element alone. A NaN equals
    // nothing and is written each time.
    return m_data->write(getFocalLength(current) && current == value,
                         [&](rsdk::ICamera* camera) { camera->set_focal(value); });
}

bool Camera::setAperture(float value)
{
    float current = 0.0f;
    return m_data->write(getAperture(current) && current == value,
                         [&](rsdk::ICamera* camera) { camera->set_aperture(value); });
}

bool Camera::setAspectRatio(float value)
{
    float current = 0.0f;
    return m_data->write(getAspectRatio(current) && current == value,
                         [&](rsdk::ICamera* camera) { camera->set_aspect(value); });
}

bool Camera::setOrthographic(bool value)
{
    bool current = false;
    return m_data->write(isOrthographic(current) && current == value,
                         [&](rsdk::ICamera* camera) { camera->set_orthographic(value); });
}

bool Camera::setResolution(std::uint64_t x, std::uint64_t y)
{
    std::uint64_t currentX = 0, currentY = 0;
    // Both sides go into one edit even when only one differs. They are compared at 64 bits but
    // stored at 32, so callers must stay below 2^32: 4294967808 would be stored as 512.
    return m_data->write(getResolution(currentX, currentY) && currentX == x && currentY == y,
                         [&](rsdk::ICamera* camera) {
                             camera->set_resolution_x(static_cast<std::uint32_t>(x));
                             camera->set_resolution_y(static_cast<std::uint32_t>(y));
                         });
}

bool Camera::setWindow(std::uint64_t xLow, std::uint64_t yLow, std::uint64_t xHigh, std::uint64_t yHigh)
{
    std::uint64_t current[4] = {};
    // A single differing edge is enough to write all four, and the edges are compared in the
    // unsigned form getWindow gives.
    const bool unchanged = getWindow(current[0], current[1], current[2], current[3]) && current[0] == xLow
                           && current[1] == yLow && current[2] == xHigh && current[3] == yHigh;
    return m_data->write(unchanged, [&](rsdk::ICamera* camera) {
        camera->set_window(static_cast<std::int32_t>(static_cast<std::uint32_t>(xLow)),
                           static_cast<std::int32_t>(static_cast<std::uint32_t>(yLow)),
                           static_cast<std::int32_t>(static_cast<std::uint32_t>(xHigh)),
                           static_cast<std::int32_t>(static_cast<std::uint32_t>(yHigh)));
    });
}

} // namespace Ptv::IRay
