/*
 * Looks up annotations in a block by name or index and reads their arguments as names, values or
 * text. Lookups by name go through findBlockAnnotation() to an index, and argument values come
 * from getAnnotationArgumentValue(), which yields constants only. The readers that return a code
 * use 0 for success, -3 when there is no value to read and -1 when the value has no usable text;
 * they change the caller's text only on success.
 */
#include "iray/types/AnnotationBlocks.h"

namespace Ptv::IRay {

namespace {

// Callers pass their index on unchecked and rely on this: a null block or an index past the end
// gives an empty handle.
rsdk::Handle<const rsdk::IAnnotation> annotationAt(const rsdk::IAnnotation_block* block, std::size_t index)
{
    if (!block || index >= block->get_size())
        return {};
    return rsdk::Handle<const rsdk::IAnnotation>(block->get_annotation(index));
}

} // namespace

std::int32_t getBlockAnnotationString(const rsdk::IAnnotation_block* block, const char* name,
                                      std::size_t argumentIndex, std::string& text)
{
    if (!block || !name)
        return -3;
    const std::int64_t index = findBlockAnnotation(block, name);
    if (index < 0)
        return -3;
    const auto value = getAnnotationArgumentValue(block, static_cast<std::size_t>(index), argumentIndex);
    if (!value)
        return -3;
    // Only string values count here; a resource value answers -1, although
    // getAnnotationArgumentText() would read it.
    const auto string = value.as<const rsdk::IValue_string>();
    if (!string)
        return -1;
    text = string->get_value() ? string->get_value() : "";
    return 0;
}

// Compares whole names and skips annotations without one. A caller can go on after a hit: with a
// match at 2, a start of 3 looks for the next. A start at or past the size answers -1.
std::int64_t findBlockAnnotation(const rsdk::IAnnotation_block* block, const char* name, std::size_t start)
{
    if (!block || !name)
        return -1;
    for (std::size_t i = start; i < block->get_size(); ++i) {
        const auto annotation = annotationAt(block, i);
        const char* annotationName = annotation ? annotation->get_name() : nullptr;
        if (annotationName && std::string(annotationName) == name)
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

// A count of 0 can mean an annotation without arguments or no annotation at that index.
std::size_t getBlockAnnotationArgumentCount(const rsdk::IAnnotation_block* block, std::size_t annotationIndex)
{
    const auto annotation = annotationAt(block, annotationIndex);
    const rsdk::Handle<const rsdk::IExpression_list> arguments(annotation ? annotation->get_arguments() : nullptr);
    return arguments ? arguments->get_size() : 0;
}

std::string getBlockAnnotationArgumentName(const rsdk::IAnnotation_block* block, std::size_t annotationIndex,
                                           std::size_t argumentIndex)
{
    const auto annotation = annotationAt(block, annotationIndex);
    const rsdk::Handle<const rsdk::IExpression_list> arguments(annotation ? annotation->get_arguments() : nullptr);
    const char* name = arguments ? arguments->get_name(argumentIndex) : nullptr;
    // A null name must be caught here, because a std::string cannot be built from a null pointer.
    return name ? name : std::string();
}

rsdk::Handle<const rsdk::IValue> getBlockAnnotationArgument(const rsdk::IAnnotation_block* block, const char* name,
                                                            std::size_t argumentIndex)
{
    // A null block or name needs no check of its own, as findBlockAnnotation() answers -1 for
    // both.
    const std::int64_t index = findBlockAnnotation(block, name);
    if (index < 0)
        return {};
    return getAnnotationArgumentValue(block, static_cast<std::size_t>(index), argumentIndex);
}

std::string getAnnotationNameAt(const rsdk::IAnnotation_block* block, std::size_t annotationIndex)
{
    const auto annotation = annotationAt(block, annotationIndex);
    const char* name = annotation ? annotation->get_name() : nullptr;
    return name ? name : std::string();
}

rsdk::Handle<const rsdk::IValue> getAnnotationArgumentValue(const rsdk::IAnnotation_block* block,
                                                            std::size_t annotationIndex, std::size_t argumentIndex)
{
    const auto annotation = annotationAt(block, annotationIndex);
    const rsdk::Handle<const rsdk::IExpression_list> arguments(annotation ? annotation->get_arguments() : nullptr);
    if (!arguments || argumentIndex >= arguments->get_size())
        return {};
    const rsdk::Handle<const rsdk::IExpression> argument(arguments->get_expression(argumentIndex));
    // An argument that is some other kind of expression than a constant has no value to hand out,
    // so the handle stays empty, as it does for a missing argument.
    const auto constant = argument.as<const rsdk::IExpression_constant>();
    return constant ? rsdk::Handle<const rsdk::IValue>(constant->get_value()) : rsdk::Handle<const rsdk::IValue>();
}

std::int32_t getValueText(const rsdk::IValue* value, std::string& text)
{
    // A string value without characters counts as empty text and succeeds, whereas a resource
    // without a value below is a failure.
    if (const auto string = rsdk::queryInterface<const rsdk::IValue_string>(value)) {
        text = string->get_value() ? string->get_value() : "";
        return 0;
    }
    if (const auto resource = rsdk::queryInterface<const rsdk::IValue_resource>(value)) {
        if (!resource->get_value())
            return -1;
        text = resource->get_value();
        return 0;
    }
    return -1;
}

std::int32_t getAnnotationArgumentText(const rsdk::IAnnotation_block* block, std::size_t annotationIndex,
                                       std::size_t argumentIndex, std::string& text)
{
    // An absent or non-constant argument ends here with -3, so a -1 from this method means that a
    // value was found but is neither a string nor a resource with text.
    const auto value = getAnnotationArgumentValue(block, annotationIndex, argumentIndex);
    if (!value)
        return -3;
    return getValueText(value.get(), text);
}

bool findAnnotationIndex(std::size_t& index, const rsdk::IAnnotation_block* block, const std::string& signature)
{
    const std::int64_t found = findBlockAnnotation(block, signature.c_str());
    // On failure index keeps its old value, unlike in findArgumentIndex().
    if (found < 0)
        return false;
    index = static_cast<std::size_t>(found);
    return true;
}

bool findArgumentIndex(std::size_t& index, const rsdk::IExpression_list* arguments, const std::string& name)
{
    const std::size_t size = arguments ? arguments->get_size() : 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char* argument = arguments->get_name(i);
        if (argument && name == argument) {
            index = i;
            return true;
        }
    }
    // A missing name leaves index one past the last argument: 3 for a list of three, 0 for a null
    // list.
    index = size;
    return false;
}

} // namespace Ptv::IRay
