// The camera element ("Camera"): projection, resolution, window and
// backplate colour.

#include "platform/rsdk/SceneElements.h"
#include "platform/rsdk/src/SceneKinds.h"

#include <array>

namespace rsdk::impl {

namespace {

class CameraElement final : public SceneKindElement
{
public:
    Element_type elementType() const override { return ELEMENT_TYPE_CAMERA; }
    const std::string& typeName() const override
    {
        static const std::string name = "Camera";
        return name;
    }
    std::shared_ptr<ElementData> clone() const override { return std::make_shared<CameraElement>(*this); }
    IInterface* makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                         bool editable) const override;

    void writeLines(std::ostream& out) const override
    {
        out << "camera " << (orthographic ? 1 : 0);
        for (const double value : {focal, aperture, aspect, offsetX, clipMin, clipMax})
            out << " " << sceneNumber(value);
        out << " " << resolutionX << " " << resolutionY;
        for (const std::int32_t value : window)
            out << " " << value;
        for (const float value : backplate)
            out << " " << sceneNumber(value);
        out << "\n";
    }
    bool readLine(const std::string& keyword, SceneTokens& tokens) override
    {
        if (keyword != "camera")
            return false;
        std::array<double, 17> values{};
        for (double& value : values) {
            if (!tokens.nextNumber(value))
                return false;
        }
        orthographic = values[0] != 0.0;
        focal = values[1];
        aperture = values[2];
        aspect = values[3];
        offsetX = values[4];
        clipMin = values[5];
        clipMax = values[6];
        resolutionX = static_cast<std::uint32_t>(values[7]);
        resolutionY = static_cast<std::uint32_t>(values[8]);
        for (std::size_t i = 0; i < 4; ++i)
            window[i] = static_cast<std::int32_t>(values[9 + i]);
        for (std::size_t i = 0; i < 4; ++i)
            backplate[i] = static_cast<float>(values[13 + i]);
        return tokens.atEnd();
    }

    bool orthographic = false;
    double focal = 1.0;
    double aperture = 1.0;
    double aspect = 1.0;
    double offsetX = 0.0;
    double clipMin = 0.1;
    double clipMax = 1000.0;
    std::uint32_t resolutionX = 0;
    std::uint32_t resolutionY = 0;
    std::array<std::int32_t, 4> window{};
    std::array<float, 4> backplate{-1.0f, -1.0f, -1.0f, -1.0f};
};

class CameraView final : public ElementView<ICamera>
{
public:
    using ElementView::ElementView;

    bool get_orthographic() const override { return camera().orthographic; }
    void set_orthographic(bool value) override { change(&CameraElement::orthographic, value); }
    double get_focal() const override { return camera().focal; }
    void set_focal(double value) override { change(&CameraElement::focal, value); }
    double get_aperture() const override { return camera().aperture; }
    void set_aperture(double value) override { change(&CameraElement::aperture, value); }
    double get_aspect() const override { return camera().aspect; }
    void set_aspect(double value) override { change(&CameraElement::aspect, value); }
    double get_offset_x() const override { return camera().offsetX; }
    void set_offset_x(double value) override { change(&CameraElement::offsetX, value); }
    double get_clip_min() const override { return camera().clipMin; }
    void set_clip_min(double value) override { change(&CameraElement::clipMin, value); }
    double get_clip_max() const override { return camera().clipMax; }
    void set_clip_max(double value) override { change(&CameraElement::clipMax, value); }
    std::uint32_t get_resolution_x() const override { return camera().resolutionX; }
    void set_resolution_x(std::uint32_t value) override { change(&CameraElement::resolutionX, value); }
    std::uint32_t get_resolution_y() const override { return camera().resolutionY; }
    void set_resolution_y(std::uint32_t value) override { change(&CameraElement::resolutionY, value); }
    void get_window(std::int32_t& xLow, std::int32_t& yLow, std::int32_t& xHigh, std::int32_t& yHigh) const override
    {
        const auto& window = camera().window;
        xLow = window[0];
        yLow = window[1];
        xHigh = window[2];
        yHigh = window[3];
    }
    void set_window(std::int32_t xLow, std::int32_t yLow, std::int32_t xHigh, std::int32_t yHigh) override
    {
        change(&CameraElement::window, std::array<std::int32_t, 4>{xLow, yLow, xHigh, yHigh});
    }
    void get_backplate_color(float* rgba) const override
    {
        std::copy(camera().backplate.begin(), camera().backplate.end(), rgba);
    }
    void set_backplate_color(const float* rgba) override
    {
        change(&CameraElement::backplate, std::array<float, 4>{rgba[0], rgba[1], rgba[2], rgba[3]});
    }

private:
    CameraElement& camera() const { return static_cast<CameraElement&>(*data()); }
    template<class T>
    void change(T CameraElement::*member, const T& value)
    {
        if (editable())
            camera().*member = value;
    }
};

IInterface* CameraElement::makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                                    bool editable) const
{
    return new CameraView(self, name, editable);
}

} // namespace

std::shared_ptr<SceneKindElement> makeCameraElement()
{
    return std::make_shared<CameraElement>();
}

} // namespace rsdk::impl
