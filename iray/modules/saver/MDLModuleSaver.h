#pragma once

#include "iray/modules/saver/AnnotationRecord.h"

#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;

/// Writes MDL modules back as text. These are its annotation helpers: which
/// annotations the renderer takes as they are, and the MDL source text of
/// annotations and values that the saver wraps and restores.
class MDLModuleSaver
{
public:
    /// False for annotations of the "ptv" package (not reachable in the
    /// database) and for arguments of deferred-size array types.
    static bool isAnnotationAccepted(Context* context, const AnnotationRecord& record);
    /// "::anno::in_group("A","B")": the call with positional arguments.
    static std::string annotationToMDLText(const AnnotationRecord& record);
    /// The value as an MDL source expression; strings are quoted and
    /// escaped, infinite floats and doubles become the largest finite ones.
    static std::string valueToMDLText(const Data::SPtr& value);
    /// The annotation's module, then the modules of its parameter types, in
    /// MDL form, repetitions kept.
    static std::vector<std::string> getAnnotationModules(const std::string& signature);
};

} // namespace Ptv::IRay
