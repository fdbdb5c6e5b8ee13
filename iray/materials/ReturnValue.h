#pragma once

#include "iray/types/Type.h"

#include <memory>

namespace Ptv::IRay {

class AnnotationsController;

/// What a definition, call or instance returns: its type (empty when the
/// database gives none) and the annotations of its return value (none for
/// a deduced return).
struct ReturnValue
{
    Type::SPtr type;
    std::shared_ptr<AnnotationsController> annotations;
};

} // namespace Ptv::IRay
