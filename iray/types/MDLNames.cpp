/*
 * Takes qualified names apart by searching for their separators and cutting substrings.
 * moduleScope finds the stretch in which "::" separates modules, and both getModulePart and
 * getSimpleName cut at its last "::". Functions that return MDLPath pass their result through
 * toMDLDatabaseName, except for the verbatim case in joinQualifiedName. The others mostly return
 * plain cuts, so their results need not be in database form.
 */
#include "iray/types/MDLNames.h"

#include <algorithm>

namespace Ptv::IRay {

namespace {

// The length must equal the prefix's character count, because compare uses the whole prefix
// string.
bool beginsWith(const std::string& text, const char* prefix, std::size_t length)
{
    return text.size() >= length && text.compare(0, length, prefix) == 0;
}

} // namespace

std::string toMDLDatabaseName(const std::string& nameIn)
{
    if (nameIn.empty())
        return std::string();
    std::string name = nameIn;
    // For a one-character name, size() - 2 wraps round to npos, which is also what find returns;
    // the size test keeps that from matching. "base::" becomes "base", while "a::b::" keeps its
    // ending because its first "::" comes earlier.
    if (name.size() >= 2 && name.find("::") == name.size() - 2)
        name.resize(name.size() - 2);
    if (name == "mdl" || (name.size() >= 5 && beginsWith(name, "mdl::", 5)))
        return name;
    if (beginsWith(name, "::", 2))
        return "mdl" + name;
    return "mdl::" + name;
}

namespace {

/// The part of a name that holds its module part: the name before its last
/// "(", cut at its first "[" and at its first "<" that does not follow
/// "::" (after a "<" that follows "::", at the next "<").
std::string moduleScope(const std::string& name)
{
    // Parameter types contain "::" too, so the signature has to go before a separator is searched
    // for.
    const std::size_t open = name.rfind('(');
    const std::string text = open == std::string::npos ? name : name.substr(0, open);
    std::size_t cut = text.size();
    const std::size_t bracket = text.find('[');
    if (bracket != std::string::npos)
        cut = std::min(cut, bracket);
    const std::size_t angle = text.find('<');
    if (angle != std::string::npos) {
        // In "mdl::<builtins>" the "<" begins a module name and must stay. In "mdl::t<a::b>" it
        // opens template arguments, so the cut at 6 leaves "mdl::t".
        if (angle >= 2 && text.compare(angle - 2, 2, "::") == 0) {
            const std::size_t next = text.find('<', angle + 1);
            if (next != std::string::npos)
                cut = std::min(cut, next);
        } else {
            cut = std::min(cut, angle);
        }
    }
    return text.substr(0, cut);
}

} // namespace

std::string getModulePart(const std::string& name)
{
    const std::string kept = moduleScope(name);
    const std::size_t separator = kept.rfind("::");
    // A separator at 0, as in "::x", has no module in front of it and gives an empty result.
    if (separator == std::string::npos || separator < 2)
        return std::string();
    return kept.substr(0, separator);
}

MDLPath getModuleDatabaseName(const std::string& name)
{
    return MDLPath(getModulePart(name));
}

std::string getSimpleName(const std::string& name)
{
    // Cut after the last "::" of the module scope as the name writes it:
    // "mdl::base::x", "::base::x" and "base::x" all give "x", a name without
    // "::" is its own simple name.
    const std::size_t separator = moduleScope(name).rfind("::");
    // The scope is a prefix of the name, so its offset is valid in the full text: "mdl::m::f(int)"
    // has the separator at 6 and gives "f(int)".
    return separator == std::string::npos ? name : name.substr(separator + 2);
}

std::string getSimpleNameWithoutSignature(const std::string& name)
{
    std::string simple = getSimpleName(name);
    const std::size_t open = simple.rfind('(');
    if (open != std::string::npos)
        simple.resize(open);
    return simple;
}

std::string getNameWithoutSignature(const std::string& name)
{
    const std::size_t open = name.rfind('(');
    return open == std::string::npos ? name : name.substr(0, open);
}

MDLPath getDatabaseNameWithoutSignature(const std::string& name)
{
    return MDLPath(getNameWithoutSignature(name));
}

std::uint64_t getParameterCount(const std::string& name)
{
    const std::size_t open = name.rfind('(');
    const std::size_t close = name.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return 0;
    if (close == open + 1)
        return 0;
    if (close < open)
        return 1;
    // Parameters are counted as commas plus one, so "f(int,float)" gives 2; the empty "f()" has
    // already returned 0.
    std::uint64_t count = 1;
    for (std::size_t i = open + 1; i < close; ++i) {
        if (name[i] == ',')
            ++count;
    }
    return count;
}

bool hasSignature(const std::string& name)
{
    return name.find('(') != std::string::npos;
}

// The suffix keeps its "$": "mdl::m::f$1.5(int)" gives "$1.5". Without a "$" the caller's string
// is not touched, while a "$" at the very end clears it.
bool getVersionSuffix(const std::string& name, std::string* suffix)
{
    const std::string simple = getSimpleNameWithoutSignature(name);
    const std::size_t dollar = simple.rfind('$');
    if (dollar == std::string::npos)
        return false;
    if (dollar + 1 == simple.size()) {
        if (suffix)
            suffix->clear();
        return false;
    }
    if (suffix)
        *suffix = simple.substr(dollar);
    return true;
}

MDLPath getNameWithoutVersion(const std::string& name, std::string* version)
{
    const std::size_t dollar = name.find('$');
    if (dollar == std::string::npos) {
        if (version)
            version->clear();
        return MDLPath(name);
    }
    // The signature is joined back on after the version is cut out: "mdl::m::f$1.5(int)" gives
    // "mdl::m::f(int)" and version "1.5", here without the "$".
    const std::size_t open = name.find('(', dollar);
    if (open != std::string::npos) {
        if (version)
            *version = name.substr(dollar + 1, open - dollar - 1);
        return MDLPath(name.substr(0, dollar) + name.substr(open));
    }
    if (version)
        *version = name.substr(dollar + 1);
    return MDLPath(name.substr(0, dollar));
}

std::string getNameWithoutArraySize(const std::string& name, std::string* size)
{
    // Names without text between the brackets come back unchanged, with size untouched. Otherwise
    // the result is also normalised: "float[3]" gives "mdl::float[]" and size "3".
    const std::size_t open = name.find('[');
    const std::size_t close = name.find(']');
    if (open == std::string::npos || close == std::string::npos || close <= open + 1)
        return name;
    if (size)
        *size = name.substr(open + 1, close - open - 1);
    return MDLPath(name.substr(0, open + 1) + name.substr(close)).str();
}

std::string toMDLName(const std::string& name)
{
    // Dropping three characters keeps the "::", so "mdl::base::x" becomes "::base::x".
    return name.size() >= 5 && beginsWith(name, "mdl::", 5) ? name.substr(3) : name;
}

std::string getNameWithoutRoot(const std::string& name)
{
    const std::size_t separator = name.find("::");
    return separator == std::string::npos ? name : name.substr(separator + 2);
}

std::string stripMDLPrefix(const std::string& name)
{
    return name.size() >= 5 && beginsWith(name, "mdl::", 5) ? name.substr(5) : name;
}

MDLPath joinQualifiedName(const std::string& moduleName, const std::string& simpleName)
{
    if (simpleName.empty())
        return MDLPath::verbatim(moduleName); // exactly as given
    // A simple name that brings its own "::" must not get a second one.
    const bool separated = beginsWith(simpleName, "::", 2);
    return MDLPath(moduleName + (separated ? "" : "::") + simpleName);
}

std::string& appendComponent(std::string& name, const std::string& component)
{
    if (!component.empty())
        name += "::" + component;
    return name;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test comes first because the unsigned subtraction would wrap for a suffix longer
    // than the text.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace Ptv::IRay
