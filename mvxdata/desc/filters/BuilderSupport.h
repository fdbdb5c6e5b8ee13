#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include <QString>

#include "mvxdata/desc/Properties.h"

namespace Ptv::MVXData::Desc {

class ParametersSet;

/// Small helpers shared by the filter builders: the main set every builder
/// makes, and the editing-hint maps that several filters carry alike.
namespace BuilderSupport {

/// A new "__main__" set (kind 1, label "Specific Parameters", flags 0, no
/// struct name) with the filter's own help text.
std::shared_ptr<ParametersSet> makeMainSet(const std::string& description);

/// A map filled through `setProperty` (overwrite set), key by key in the
/// order given. Captions are passed already translated by the caller.
Properties properties(std::initializer_list<std::pair<const char*, QString>> entries);

/// Colour-mode switch: two buttons captioned "Grayscale" (false) and
/// "Color" (true), translated now; not drivable by a function.
Properties colorModeProperties();

/// Gradient and curve addressing: two buttons captioned "Clamp" (false)
/// and "Repeat" (true), translated now; not drivable by a function.
Properties addressingProperties();

} // namespace BuilderSupport
} // namespace Ptv::MVXData::Desc
