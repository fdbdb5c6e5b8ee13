#pragma once

#include <memory>
#include <string>

namespace Ptv::IRay {

class Canvas;

/// A source of pixel buffers by key, asked by the image manager.
class ImageProvider
{
public:
    virtual ~ImageProvider() = default;
    /// The pixels of the key, empty when this source has none.
    virtual std::shared_ptr<Canvas> getCanvas(const std::string& key) = 0;
};

} // namespace Ptv::IRay
