#pragma once

#include "iray/types/Type.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Ptv::IRay {

/// The query handed to a module's overload search: each switch keeps only
/// the overloads with exactly the parameter count, with an equal return
/// type, or with every named parameter of an equal type. The default filter
/// keeps every overload.
struct OverloadFilter
{
    bool checkParameterCount = false;
    bool checkReturnType = false;
    bool checkParameterTypes = false;
    std::uint64_t parameterCount = 0;
    Type::SPtr returnType;
    std::unordered_map<std::string, Type::SPtr> parameterTypes;
};

/// The module's name for the same record.
using FunctionOverloadFilter = OverloadFilter;

} // namespace Ptv::IRay
