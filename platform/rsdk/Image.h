#pragma once

// Pixels of the renderer SDK stand-in: canvases and tiles (implemented by the
// program for the canvases it hands in, and by the stand-in for those its
// image API makes), image elements and the image API.
//
// Pixel type names and the bytes of one pixel: "Sint8" 1, "Sint32" 4, "Rgb"
// 3, "Rgba" 4, "Rgbe" 4, "Rgbea" 5, "Rgb_16" 6, "Rgba_16" 8, "Rgb_fp" 12,
// "Float32" 4, "Float32<2>" 8, "Float32<3>" 12, "Float32<4>" 16, "Color" 16.

#include "platform/rsdk/Database.h"

namespace rsdk {

/// Pixels of one layer: a packed block of rows, read and written as four
/// floats per pixel.
class ITile : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Tile;

    /// Reads pixel (x, y) into four floats (r, g, b, a).
    virtual void get_pixel(std::uint32_t x, std::uint32_t y, float* floats) const = 0;
    /// Writes pixel (x, y) from four floats.
    virtual void set_pixel(std::uint32_t x, std::uint32_t y, const float* floats) = 0;
    virtual const char* get_type() const = 0;
    virtual std::uint32_t get_resolution_x() const = 0;
    virtual std::uint32_t get_resolution_y() const = 0;
    virtual const void* get_data() const = 0;
    virtual void* get_data() = 0;
};

class ICanvas_base : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::CanvasBase;

    virtual std::uint32_t get_resolution_x() const = 0;
    virtual std::uint32_t get_resolution_y() const = 0;
    virtual const char* get_type() const = 0;
    virtual std::uint32_t get_layers_size() const = 0;
    virtual float get_gamma() const = 0;
    virtual void set_gamma(float gamma) = 0;
};

/// A canvas of one tile per layer.
class ICanvas : public ICanvas_base
{
public:
    using Base = ICanvas_base;
    static constexpr Iid IID = Iid::Canvas;

    /// The tile of a layer (a new reference), null for a layer it lacks.
    virtual const ITile* get_tile(std::uint32_t layer) const = 0;
    virtual ITile* get_tile(std::uint32_t layer) = 0;
};

/// An image element ("Image"): pixels from a file (only its name is kept:
/// the stand-in decodes nothing) or from a canvas.
class IImage : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::Image;

    /// 0 set; -1 null path; -3 no such file (a relative path is looked up
    /// in the resource paths of the configurations, in order).
    virtual std::int32_t reset_file(const char* path, const char* selector) = 0;
    /// Shows the canvas: kept by reference when shared, copied otherwise.
    /// False for null.
    virtual bool set_from_canvas(ICanvas* canvas, bool shared) = 0;
    /// The path given to the last successful `reset_file`; null for none.
    virtual const char* get_original_filename() const = 0;
    /// The absolute path of the file of a frame and tile (only 0, 0); null
    /// for none.
    virtual const char* get_filename(std::uint32_t frame, std::uint32_t tile) const = 0;
    /// The canvas shown (a new reference), null for none.
    virtual const ICanvas* get_canvas() const = 0;
};

/// The image API component: canvases that the stand-in owns.
class IImage_api : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ImageApi;

    /// A new canvas of zeroed pixels (a new reference); null for an unknown
    /// pixel type, no pixel, no layer or more than 1 << 30 pixels per layer.
    /// The stand-in makes no cube maps and keeps the gamma as given.
    virtual ICanvas* create_canvas(const char* pixelType, std::uint32_t width, std::uint32_t height,
                                   std::uint32_t layers, bool isCubemap, float gamma) const = 0;
};

} // namespace rsdk
