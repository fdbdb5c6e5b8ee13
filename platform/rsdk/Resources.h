#pragma once

// File-based resource elements of the renderer SDK stand-in: light profiles
// ("Lightprofile") and BSDF measurements ("Bsdf_measurement"). The stand-in
// reads nothing of the files beyond their size.
//
// `reset_file` codes: 0 loaded; -1 null path; -2 the file cannot be
// resolved (a relative path is looked up in the resource paths of the
// configurations, in order); -3 (light profiles) a degree other than 0 or 1,
// or flags that are not exactly one of the two orientation flags; -4 an
// empty file (format error).

#include "platform/rsdk/Database.h"

namespace rsdk {

inline constexpr std::uint32_t LIGHTPROFILE_CLOCKWISE = 1;
inline constexpr std::uint32_t LIGHTPROFILE_COUNTER_CLOCKWISE = 2;

class ILightprofile : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::Lightprofile;

    virtual std::int32_t reset_file(const char* path, std::uint32_t resolutionPhi, std::uint32_t resolutionTheta,
                                    std::int32_t degree, std::uint32_t flags) = 0;
    /// The absolute path of the file loaded; null for none.
    virtual const char* get_filename() const = 0;
    /// The path as given to `reset_file`; null for none.
    virtual const char* get_original_filename() const = 0;
};

class IBsdf_measurement : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::BsdfMeasurement;

    virtual std::int32_t reset_file(const char* path) = 0;
    virtual const char* get_filename() const = 0;
    virtual const char* get_original_filename() const = 0;
};

} // namespace rsdk
