#pragma once

#include "core/FileFilter.h"

namespace Ptv::SceneLoad {

/// A scene file format: its display name and its extensions without the
/// dot. The same record as the resource format registry's formats.
using SceneFormat = Ptv::Core::FileFilter::Format;

} // namespace Ptv::SceneLoad
