/*
 * Keeps images in memory as one tile per layer, where each tile is a packed byte array and pixels
 * pass in and out as four floats. A table maps the pixel type name to a layout, and the tile uses
 * that layout to find a pixel and to convert its components. The canvas holds its tiles by
 * reference count and hands out new references to them. Copying another canvas goes through the
 * tile interface alone, so the source may be any implementation.
 */
#include "platform/rsdk/src/OwnedCanvas.h"

#include "platform/rsdk/src/Object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace rsdk::impl {

namespace {

/// Layout of a pixel type: components, bytes per component, whether they
/// are floats.
struct PixelLayout
{
    std::size_t components;
    std::size_t componentBytes;
    bool floating;
    std::size_t bytes() const { return components * componentBytes; }
};

// Leaves the layout untouched when the name is unknown. The lookup is exact and case-sensitive,
// and several names share one layout, such as "Rgb_fp" and "Float32<3>".
bool layoutOf(const std::string& pixelType, PixelLayout& layout)
{
    static const std::map<std::string, PixelLayout> layouts = {
        {"Sint8", {1, 1, false}},     {"Sint32", {1, 4, false}},    {"Rgb", {3, 1, false}},
        {"Rgba", {4, 1, false}},      {"Rgbe", {4, 1, false}},      {"Rgbea", {5, 1, false}},
        {"Rgb_16", {3, 2, false}},    {"Rgba_16", {4, 2, false}},   {"Rgb_fp", {3, 4, true}},
        {"Float32", {1, 4, true}},    {"Float32<2>", {2, 4, true}}, {"Float32<3>", {3, 4, true}},
        {"Float32<4>", {4, 4, true}}, {"Color", {4, 4, true}}};
    const auto found = layouts.find(pixelType);
    if (found == layouts.end())
        return false;
    layout = found->second;
    return true;
}

// Returned as double because float cannot hold 4294967295 exactly. Sizes other than 1 and 2 are
// taken as four bytes, the largest component in the table.
double unsignedMaximum(std::size_t bytes)
{
    return bytes == 1 ? 255.0 : (bytes == 2 ? 65535.0 : 4294967295.0);
}

class OwnedTile final : public Object<ITile>
{
public:
    // The vector starts zeroed, and its size is computed in std::size_t so that width times height
    // does not wrap in 32 bits.
    OwnedTile(std::string type, PixelLayout layout, std::uint32_t width, std::uint32_t height)
        : m_type(std::move(type)), m_layout(layout), m_width(width), m_height(height),
          m_pixels(std::size_t(width) * height * layout.bytes())
    {
    }

    void get_pixel(std::uint32_t x, std::uint32_t y, float* floats) const override
    {
        // Outside the tile the caller's floats stay as they were, so a caller must not read them
        // without having checked the position.
        if (x >= m_width || y >= m_height)
            return;
        // Rows are packed without padding: in an "Rgb" tile 4 pixels wide, x = 2 and y = 1 start
        // at byte (1 * 4 + 2) * 3 = 18.
        const std::uint8_t* pixel = m_pixels.data() + (std::size_t(y) * m_width + x) * m_layout.bytes();
        // "Rgbea" has five components but the interface carries four floats, so the fifth is not
        // read here and not written by set_pixel.
        const std::size_t used = std::min<std::size_t>(m_layout.components, 4);
        // Components the type lacks keep these defaults: a "Float32<2>" pixel reads as its two
        // values, then 0 and an alpha of 1.
        float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (std::size_t c = 0; c < used; ++c)
            values[c] = component(pixel, c);
        // A single component is spread over the three colour channels, so it reads as grey.
        if (m_layout.components == 1)
            values[1] = values[2] = values[0];
        std::copy(values, values + 4, floats);
    }
    void set_pixel(std::uint32_t x, std::uint32_t y, const float* floats) override
    {
        if (x >= m_width || y >= m_height)
            return;
        std::uint8_t* pixel = m_pixels.data() + (std::size_t(y) * m_width + x) * m_layout.bytes();
        const std::size_t used = std::min<std::size_t>(m_layout.components, 4);
        for (std::size_t c = 0; c < used; ++c)
            setComponent(pixel, c, floats[c]);
    }
    const char* get_type() const override { return m_type.c_str(); }
    std::uint32_t get_resolution_x() const override { return m_width; }
    std::uint32_t get_resolution_y() const override { return m_height; }
    const void* get_data() const override { return m_pixels.data(); }
    void* get_data() override { return m_pixels.data(); }

private:
    float component(const std::uint8_t* pixel, std::size_t c) const
    {
        const std::uint8_t* at = pixel + c * m_layout.componentBytes;
        if (m_layout.floating) {
            // Copied with memcpy because the byte array gives no typed access to a float.
            float value = 0.0f;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
        // Zeroed first, since a one- or two-byte component fills just part of it; on a
        // little-endian machine these are the low bytes.
        std::uint32_t value = 0;
        std::memcpy(&value, at, m_layout.componentBytes);
        return static_cast<float>(value / unsignedMaximum(m_layout.componentBytes));
    }
    void setComponent(std::uint8_t* pixel, std::size_t c, float value) const
    {
        std::uint8_t* at = pixel + c * m_layout.componentBytes;
        if (m_layout.floating) {
            std::memcpy(at, &value, sizeof value);
            return;
        }
        const double maximum = unsignedMaximum(m_layout.componentBytes);
        // NaN is sorted out first because clamp would pass it on and its conversion to an integer
        // is undefined. The clamp keeps the rest in range: in a one-byte component 2.0 is stored
        // as 255 and -1.0 as 0.
        const double scaled = std::isnan(value) ? 0.0 : std::clamp(double(value) * maximum, 0.0, maximum);
        const auto stored = static_cast<std::uint32_t>(scaled);
        std::memcpy(at, &stored, m_layout.componentBytes);
    }

    std::string m_type;
    PixelLayout m_layout;
    std::uint32_t m_width;
    std::uint32_t m_height;
    std::vector<std::uint8_t> m_pixels;
};

class OwnedCanvas final : public Object<ICanvas>
{
public:
    OwnedCanvas(std::string type, std::uint32_t width, std::uint32_t height, float gamma)
        : m_type(std::move(type)), m_width(width), m_height(height), m_gamma(gamma)
    {
    }
    void addLayer(Handle<OwnedTile> tile) { m_tiles.push_back(std::move(tile)); }

    std::uint32_t get_resolution_x() const override { return m_width; }
    std::uint32_t get_resolution_y() const override { return m_height; }
    const char* get_type() const override { return m_type.c_str(); }
    std::uint32_t get_layers_size() const override { return static_cast<std::uint32_t>(m_tiles.size()); }
    float get_gamma() const override { return m_gamma; }
    // Changes the stored number alone; the pixels are not converted.
    void set_gamma(float gamma) override { m_gamma = gamma; }
    // Hands out a new reference that the caller has to release, or null past the last layer.
    const ITile* get_tile(std::uint32_t layer) const override
    {
        return layer < m_tiles.size() ? retained(static_cast<const ITile*>(m_tiles[layer].get())) : nullptr;
    }
    ITile* get_tile(std::uint32_t layer) override
    {
        return layer < m_tiles.size() ? retained(static_cast<ITile*>(m_tiles[layer].get())) : nullptr;
    }

private:
    std::string m_type;
    std::uint32_t m_width;
    std::uint32_t m_height;
    float m_gamma;
    std::vector<Handle<OwnedTile>> m_tiles;
};

} // namespace

std::size_t pixelTypeBytes(const std::string& pixelType)
{
    PixelLayout layout{};
    return layoutOf(pixelType, layout) ? layout.bytes() : 0;
}

ICanvas* makeOwnedCanvas(const std::string& pixelType, std::uint32_t width, std::uint32_t height,
                         std::uint32_t layers, float gamma)
{
    PixelLayout layout{};
    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the
    // limit.
    if (!layoutOf(pixelType, layout) || width == 0 || height == 0 || layers == 0 || layers > 64
        || std::uint64_t(width) * height > (std::uint64_t(1) << 30))
        return nullptr;
    // Starts with a reference count of one, which passes to the caller; each tile's first
    // reference goes to the handle in the canvas.
    auto* canvas = new OwnedCanvas(pixelType, width, height, gamma);
    for (std::uint32_t i = 0; i < layers; ++i)
        canvas->addLayer(Handle<OwnedTile>(new OwnedTile(pixelType, layout, width, height)));
    return canvas;
}

ICanvas* copyCanvas(const ICanvas& canvas)
{
    const char* type = canvas.get_type();
    Handle<ICanvas> copy(makeOwnedCanvas(type ? type : "", canvas.get_resolution_x(), canvas.get_resolution_y(), 1,
                                         canvas.get_gamma()));
    // The handle takes over the reference that get_tile returned and releases it on every way out.
    const Handle<const ITile> source(canvas.get_tile(0));
    if (!copy || !source)
        return nullptr;
    Handle<ITile> target(copy->get_tile(0));
    // A source tile may differ in size from its canvas. The smaller extent keeps both accesses in
    // range, and pixels of the copy beyond it stay zero.
    const std::uint32_t width = std::min(source->get_resolution_x(), target->get_resolution_x());
    const std::uint32_t height = std::min(source->get_resolution_y(), target->get_resolution_y());
    float pixel[4];
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            source->get_pixel(x, y, pixel);
            target->set_pixel(x, y, pixel);
        }
    }
    // Gives the reference to the caller; without the detach the handle would release the new
    // canvas here.
    return copy.detach();
}

} // namespace rsdk::impl
