#pragma once

// Reading renderer annotation blocks: annotations by position or name and
// the constant values of their arguments. None opens a transaction: the
// caller holds the one the block came from.

#include "platform/rsdk/Expressions.h"

#include <cstdint>
#include <string>

namespace Ptv::IRay {

/// The text of argument `argumentIndex` of the first annotation named
/// `name`: 0 with the text set; -3 for no block or name, no such annotation
/// or argument, or an argument that is not a constant; -1 for a value that
/// is not a string.
std::int32_t getBlockAnnotationString(const rsdk::IAnnotation_block* block, const char* name,
                                      std::size_t argumentIndex, std::string& text);
/// Index of the first annotation at or after `start` named `name`, -1 when
/// none (or no block or name).
std::int64_t findBlockAnnotation(const rsdk::IAnnotation_block* block, const char* name, std::size_t start = 0);
/// Argument count of the annotation at the index, 0 outside the block.
std::size_t getBlockAnnotationArgumentCount(const rsdk::IAnnotation_block* block, std::size_t annotationIndex);
/// Name of an argument, empty outside the block or the arguments.
std::string getBlockAnnotationArgumentName(const rsdk::IAnnotation_block* block, std::size_t annotationIndex,
                                           std::size_t argumentIndex);
/// The constant value of an argument of the first annotation named `name`.
rsdk::Handle<const rsdk::IValue> getBlockAnnotationArgument(const rsdk::IAnnotation_block* block, const char* name,
                                                            std::size_t argumentIndex);

/// Name of the annotation at the index; empty for no block or an index
/// outside it.
std::string getAnnotationNameAt(const rsdk::IAnnotation_block* block, std::size_t annotationIndex);
/// The value of the argument when it is a constant, else empty.
rsdk::Handle<const rsdk::IValue> getAnnotationArgumentValue(const rsdk::IAnnotation_block* block,
                                                            std::size_t annotationIndex, std::size_t argumentIndex);
/// 0 with the text of a string or resource value; -1 otherwise.
std::int32_t getValueText(const rsdk::IValue* value, std::string& text);
/// 0 with the text; -3 when there is no such constant argument; -1 when its
/// value holds no text.
std::int32_t getAnnotationArgumentText(const rsdk::IAnnotation_block* block, std::size_t annotationIndex,
                                       std::size_t argumentIndex, std::string& text);
/// Position of the first annotation named by the signature; false for no
/// block or no match.
bool findAnnotationIndex(std::size_t& index, const rsdk::IAnnotation_block* block, const std::string& signature);
/// Position of the named argument; false, with the size of the list in
/// `index`, when it is absent.
bool findArgumentIndex(std::size_t& index, const rsdk::IExpression_list* arguments, const std::string& name);

} // namespace Ptv::IRay
