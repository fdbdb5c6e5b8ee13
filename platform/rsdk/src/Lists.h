#pragma once

// The list objects the library hands out: type lists, annotation lists of
// parameters and arrays of texts.

#include "platform/rsdk/Data.h"
#include "platform/rsdk/Expressions.h"
#include "platform/rsdk/src/TypeDesc.h"

#include <string>
#include <utility>
#include <vector>

namespace rsdk::impl {

/// A named type; the type may be null (generic parameters).
struct NamedType
{
    std::string name;
    TypeRef type;
};

/// An empty type list, as the type factory makes it.
IType_list* makeTypeList();
/// A type list of the entries (null types allowed, unlike `add_type`).
IType_list* makeTypeList(std::vector<NamedType> entries);
/// The annotation blocks of the parameters that have one.
IAnnotation_list* makeAnnotationList(std::vector<std::pair<std::string, Handle<const IAnnotation_block>>> blocks);
/// An array of `IString` elements.
IArray* makeStringArray(const std::vector<std::string>& texts);

} // namespace rsdk::impl
