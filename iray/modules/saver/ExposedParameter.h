#pragma once

#include "iray/modules/saver/AnnotationRecord.h"

#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class DefinitionInstance;

/// A parameter of a generated material: the name it is exposed under, the
/// call or instance that holds it and its name there, its dotted path from
/// the material's root (set by the path search), its annotations.
struct ExposedParameter
{
    std::string name;
    std::shared_ptr<DefinitionInstance> owner;
    std::string parameterName;
    std::string parameterPath;
    std::vector<AnnotationRecord> annotations;
    bool enforceUniform = false;
};

} // namespace Ptv::IRay
