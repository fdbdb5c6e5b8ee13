/*
 * Splits, joins and tests "::"-qualified names by searching for separators, without a full parse.
 * The main cut is made in getScope; getModuleName tidies its result, and getSimpleName and
 * hasSimpleScope build on that, so a change to the cut reaches them all. No state is kept between
 * calls, and a missing separator yields a fallback value, not an error.
 */
#include "module/QualifiedName.h"

#include <algorithm>

namespace Ptv::Module {

std::string removeTrailingScope(const std::string& name)
{
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, "::") == 0)
        return name.substr(0, name.size() - 2);
    return name;
}

std::string getScope(const std::string& name)
{
    const std::string text = removeSignature(name);
    // The minimum turns a missing "[" (npos) into the end of the text.
    std::size_t cut = std::min(text.find('['), text.size());
    std::size_t angle = text.find('<');
    // A "<" right after "::" begins a segment of its own, so the search moves on to the next one:
    // "::m::<a>::f" stays uncut and its scope is "::m::<a>".
    if (angle != std::string::npos && angle >= 2 && text.compare(angle - 2, 2, "::") == 0)
        angle = text.find('<', angle + 1);
    if (angle != std::string::npos && angle < cut)
        cut = angle;
    const std::string head = text.substr(0, cut);
    const std::size_t last = head.rfind("::");
    return last == std::string::npos ? std::string() : head.substr(0, last);
}

std::string getModuleName(const std::string& name)
{
    return removeTrailingScope(getScope(name));
}

std::string getSimpleName(const std::string& name)
{
    if (name.empty())
        return std::string();
    const std::string module = getModuleName(name);
    if (module.empty())
        return std::string();
    // The 2 skips the "::" behind the module: "::m::f(color)" has the module "::m" of size 3, so
    // the simple name starts at 5.
    const std::size_t start = module.size() + 2;
    return start <= name.size() ? name.substr(start) : std::string();
}

std::string getSimpleNameWithoutSignature(const std::string& name)
{
    return removeSignature(getSimpleName(name));
}

bool hasSimpleScope(const std::string& name)
{
    const std::string module = getModuleName(name);
    // A leading "::" counts as well: "m::f" passes, "::m::f" does not.
    return module.empty() || module.find("::") == std::string::npos;
}

std::string qualifyName(const std::string& scope, const std::string& name)
{
    if (name.empty())
        return scope;
    std::string result = scope;
    if (name.compare(0, 2, "::") != 0)
        result += "::";
    result += name;
    return removeTrailingScope(result);
}

void appendScope(std::string& text, const std::string& part)
{
    if (!part.empty()) {
        text += "::";
        text += part;
    }
}

std::string removeSignature(const std::string& name)
{
    const std::size_t open = name.rfind('(');
    return open == std::string::npos ? name : name.substr(0, open);
}

std::uint64_t getParameterCount(const std::string& name)
{
    const std::size_t open = name.rfind('(');
    if (open == std::string::npos)
        return 0;
    const std::size_t close = name.rfind(')');
    if (close == std::string::npos || close == open + 1)
        return 0;
    // The range counted below would run backwards here, so the answer is settled first.
    if (close < open)
        return 1;
    return std::uint64_t(std::count(name.begin() + std::ptrdiff_t(open), name.begin() + std::ptrdiff_t(close), ',')) +
           1;
}

std::string afterFirstScope(const std::string& name)
{
    const std::size_t first = name.find("::");
    return first == std::string::npos ? name : name.substr(first + 2);
}

std::string beforeFirstScope(const std::string& name)
{
    const std::size_t first = name.find("::");
    return first == std::string::npos ? name : name.substr(0, first);
}

bool isWithinScope(const std::string& name, const std::string& scope)
{
    if (name == scope)
        return true;
    // Requiring "::" right behind the scope keeps "::module::f" out of "::mod".
    return name.size() > scope.size() + 1 && name.compare(0, scope.size(), scope) == 0 &&
           name.compare(scope.size(), 2, "::") == 0;
}

} // namespace Ptv::Module
