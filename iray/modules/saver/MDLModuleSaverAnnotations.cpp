/*
 * Turns annotation records into MDL source text and decides which of them the renderer can take as
 * they are. An annotation's text is its qualified name followed by its argument values, each
 * rendered by a value converter that calls itself for array elements. Module names, for enum
 * constants as well as for a signature's parameter types, go through one helper, so they come out
 * in the same form. Nothing here keeps state or touches the database, so the functions can be
 * called in any order.
 */
#include "iray/modules/saver/MDLModuleSaver.h"

#include "iray/types/MDLArray.h"
#include "iray/types/MDLDouble.h"
#include "iray/types/MDLEnum.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLText.h"
#include "iray/types/MDLTypeArray.h"
#include "iray/types/MDLTypeString.h"

#include <limits>

namespace Ptv::IRay {

namespace {

/// The characters of a string literal: quotes, backslashes and control
/// characters escaped so that the literal stays one valid token.
std::string escapedStringLiteral(const std::string& text)
{
    // Works on one character at a time, so a backslash added here is not escaped again: a"b
    // becomes "a\"b".
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

std::string moduleOf(const std::string& name)
{
    return toMDLName(getModuleDatabaseName(toMDLDatabaseName(name)).str());
}

} // namespace

bool MDLModuleSaver::isAnnotationAccepted(Context* /*context*/, const AnnotationRecord& record)
{
    if (record.name.find("mdl::ptv::") != std::string::npos)
        return false;
    for (const auto& argument : record.arguments) {
        // An argument without a value has no type to test and does not lead to refusal.
        const auto* array = argument.value ? dynamic_cast<const MDLTypeArray*>(argument.value->getType().get()) : nullptr;
        if (array && array->isDeferredSize())
            return false;
    }
    return true;
}

std::string MDLModuleSaver::annotationToMDLText(const AnnotationRecord& record)
{
    // The name may carry its parameter types: "::anno::in_group(string,string)" is cut at the
    // parenthesis to "::anno::in_group" before the values are appended. A name without one is used
    // whole.
    const std::size_t open = record.name.rfind('(');
    const std::string head = toMDLName(toMDLDatabaseName(open == std::string::npos ? record.name : record.name.substr(0, open)));
    std::string text = head + "(";
    for (std::size_t i = 0; i < record.arguments.size(); ++i) {
        if (i > 0)
            text += ",";
        text += valueToMDLText(record.arguments[i].value);
    }
    return text + ")";
}

std::string MDLModuleSaver::valueToMDLText(const Data::SPtr& value)
{
    if (!value)
        return {};
    const Type::SPtr& type = value->getType();
    // Must come before the number handling at the end: a string holding inf leaves here as "inf"
    // in quotes and is not taken for an infinite number.
    if (type && type->getName().str() == MDLTypeString::create()->getName().str())
        return escapedStringLiteral(value->toString());
    if (const auto* enumValue = dynamic_cast<const MDLEnum*>(value.get())) {
        bool notFound = false;
        const std::string name = enumValue->getValueName(&notFound);
        // MDL puts enum constants in the scope of the enum's module, not of the enum: constant on
        // of type ::m::mode is written ::m::on.
        if (!notFound && !name.empty() && type)
            return moduleOf(type->getName().str()) + "::" + name;
        return value->toString();
    }
    if (const auto* array = dynamic_cast<const MDLArray*>(value.get())) {
        const auto* arrayType = dynamic_cast<const MDLTypeArray*>(type.get());
        const Type::SPtr element = arrayType ? arrayType->getElementType(0) : Type::SPtr();
        std::string elementText;
        if (element) {
            const std::string full = element->getName().str();
            // Built-in types live in the module "mdl" and are written bare, as in float[](1,2);
            // other element types need their qualified name.
            elementText = getModuleDatabaseName(full).str() == "mdl" ? getSimpleName(full) : toMDLName(full);
        }
        std::string text = elementText + "[](";
        bool first = true;
        for (const Data::SPtr& item : array->getElements()) {
            if (!first)
                text += ",";
            first = false;
            text += valueToMDLText(item);
        }
        return text + ")";
    }
    const std::string text = value->toString();
    // MDL has no literal for infinity, so the largest finite value of the matching width stands
    // in.
    if (text == "inf") {
        if (dynamic_cast<const MDLFloat*>(value.get()))
            return formatNumber(std::numeric_limits<float>::max());
        if (dynamic_cast<const MDLDouble*>(value.get()))
            return formatNumber(std::numeric_limits<double>::max());
    }
    return text;
}

std::vector<std::string> MDLModuleSaver::getAnnotationModules(const std::string& signature)
{
    const std::string full = toMDLDatabaseName(signature);
    std::vector<std::string> modules{moduleOf(full)};
    const std::string simple = getSimpleName(full);
    const std::size_t open = simple.find('(');
    const std::size_t close = simple.rfind(')');
    // Also keeps the length below from wrapping around, as it is unsigned.
    if (open == std::string::npos || close == std::string::npos || close < open)
        return modules;
    for (const std::string& part : splitString(simple.substr(open + 1, close - open - 1), ',')) {
        // Built-in types such as string carry no module prefix and add no entry.
        if (part.rfind("::", 0) == 0 || part.rfind("mdl::", 0) == 0)
            modules.push_back(moduleOf(part));
    }
    return modules;
}

} // namespace Ptv::IRay
