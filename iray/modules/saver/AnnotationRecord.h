#pragma once

#include "iray/types/Data.h"

#include <string>
#include <vector>

namespace Ptv::IRay {

/// An annotation as the module saver passes it: the database form of its
/// signature ("mdl::anno::description(string)") and its arguments in
/// order.
struct AnnotationRecord
{
    struct Argument
    {
        std::string name;
        Data::SPtr value;
    };

    std::string name;
    std::vector<Argument> arguments;
};

} // namespace Ptv::IRay
