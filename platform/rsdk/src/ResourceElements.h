#pragma once

// File-based resource elements made by the MDL import for the resources a
// module's defaults name.

#include "platform/rsdk/src/Element.h"

#include <memory>
#include <string>

namespace rsdk::impl {

/// A light profile (or BSDF measurement) element showing the file: the
/// path as the module wrote it and the absolute path found; no file when
/// `resolved` is empty.
std::shared_ptr<ElementData> makeFileResourceElement(bool lightProfile, const std::string& original,
                                                     const std::string& resolved);

} // namespace rsdk::impl
