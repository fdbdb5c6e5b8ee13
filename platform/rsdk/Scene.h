#pragma once

// Scene elements of the renderer SDK stand-in that carry data of their own.
// Elements are made by `ITransaction::create` from their type names (see
// Database.h).

#include "platform/rsdk/Database.h"

namespace rsdk {

/// A texture element ("Texture"): the name of the image element it shows
/// and its gamma (0.0, the default, means "the image's own").
class ITexture : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::Texture;

    /// Null when none.
    virtual const char* get_image() const = 0;
    /// 0 set (null clears it).
    virtual std::int32_t set_image(const char* name) = 0;
    virtual float get_gamma() const = 0;
    virtual void set_gamma(float gamma) = 0;
};

} // namespace rsdk
