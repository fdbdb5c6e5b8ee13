// Fuzz target of the text form of module types and values, the texts MDL
// graphs carry: the first line of the input is read as a type text
// (`Type::fromString`), the rest as a value text read with that type
// (`Value::fromString`). A type that reads is written and must read back
// the same; a value that reads and writes must read back the same from
// what it wrote, and write that text again. Nothing may crash.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "module/MatrixDesc.h"
#include "module/Type.h"
#include "module/Value.h"

namespace {

using Ptv::Module::Type;
using Ptv::Module::Value;

/// The text with every byte outside printable ASCII as "\xNN".
std::string moduleTextShown(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        }
    }
    return shown;
}

[[noreturn]] void moduleTextFail(const char* what, const std::string& first, const std::string& second)
{
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, moduleTextShown(first).c_str(),
                 moduleTextShown(second).c_str());
    std::abort();
}

/// Whether the names in braces of a type text hold no bracket of another
/// part ("<>[]{}()"): the reader finds the parts of a type text by the first
/// and last occurrence of each bracket, so only a type whose name comes
/// first may hold them (MDL names never do).
bool moduleTextPlainNames(const std::string& text)
{
    const std::size_t open = text.find('{');
    if (open == std::string::npos || open == text.find_first_of("<[{"))
        return true;
    const std::size_t close = text.rfind('}');
    if (close == std::string::npos || close < open)
        return false;
    const std::string names = text.substr(open + 1, close - open - 1);
    return names.find_first_of("<>[]{}()") == std::string::npos;
}

/// Whether a list or matrix holds lists or matrices (typed or not).
bool moduleTextNestsCompounds(const Type& type)
{
    Type element;
    if (type.getKind() == Type::KindList)
        element = type.getListElementType();
    else if (type.getKind() == Type::KindMatrix && type.getMatrixDesc())
        element = type.getMatrixDesc()->element;
    else
        return false;
    return element.getKind() == Type::KindList || element.getKind() == Type::KindMatrix;
}

/// Whether a list's or matrix's element type carries a qualifier: its text
/// ("list<uniform float>[3]") has its first blank after the first bracket,
/// which the reader takes for a type of no kind.
bool moduleTextQualifiedElement(const Type& type)
{
    if (type.getKind() == Type::KindList)
        return type.getListElementType().getModifier() != Type::ModifierNone;
    if (type.getKind() == Type::KindMatrix && type.getMatrixDesc())
        return type.getMatrixDesc()->element.getModifier() != Type::ModifierNone;
    return false;
}

void moduleTextCheckType(const Type& type)
{
    if (type.getKind() == Type::KindEmpty || !moduleTextPlainNames(type.toString()))
        return;
    // A struct or enum of no description (a value's, never read from text)
    // has no type text; a value of it writes a text marked as not reading.
    if ((type.getKind() == Type::KindStruct && !type.getStructDesc()) ||
        (type.getKind() == Type::KindEnum && !type.getEnumDesc()))
        return;
    // A list or matrix of lists or matrices has a type text that does not
    // read (its brackets are found by first and last occurrence); values of
    // it are read with the type given.
    if (moduleTextNestsCompounds(type))
        return;
    // The reader takes the kind name from the start of a text holding "{":
    // a qualifier before a braced kind ("uniform enum{Mode}") is read as
    // part of the kind name, which then names no kind.
    if (type.getModifier() != Type::ModifierNone && type.toString().find('{') != std::string::npos)
        return;
    if (moduleTextQualifiedElement(type))
        return;
    const std::string written = type.toString();
    const Type back = Type::fromString(written);
    if (back != type)
        moduleTextFail("a type does not read back what it wrote", written, back.toString());
}

void moduleTextCheckValue(const std::string& text, const Type& type)
{
    bool ok = false;
    const Value first = Value::fromString(text, type, &ok);
    if (!ok || first.isEmpty() || !moduleTextPlainNames(first.getType().toString()))
        return;
    moduleTextCheckType(first.getType());
    const std::string written = first.toTypedString(&ok);
    if (!ok)
        return;
    // Read back as the writer means it to be: with the value's own type at
    // hand (the typed text of a struct of no description names none), or
    // the type it was read with when it has none (a plug-in value).
    const Type& known = first.getType().getKind() != Type::KindEmpty ? first.getType() : type;
    const Value second = Value::fromString(written, known, &ok);
    if (!ok)
        moduleTextFail("a written value does not read", text, written);
    const std::string again = second.toTypedString();
    if (again != written)
        moduleTextFail("a value read back writes another text", written, again);
    // A NaN equals nothing, itself neither: its text is compared above.
    if (!(first == second) && written.find("nan") == std::string::npos)
        moduleTextFail("a value does not read back what it wrote", written, again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\n');
    const std::string typeText = input.substr(0, end);
    const std::string valueText = end == std::string::npos ? std::string() : input.substr(end + 1);

    const Type type = Type::fromString(typeText);
    moduleTextCheckType(type);
    moduleTextCheckValue(valueText, type);
    // The value text alone, and the whole input, as self-typed texts.
    moduleTextCheckValue(valueText, Type());
    moduleTextCheckValue(input, Type());
    return 0;
}
