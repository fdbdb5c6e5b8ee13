/*
 * Keeps an ordered list of owned parameters with two non-owning views of it: an index by
 * identifier and a pointer to the main input. Adding, taking and replacing go through shared
 * helpers that keep the views in step with the list. The first parameter filed under an identifier
 * holds the index entry, whereas the latest qualifying image input becomes the main input. An
 * identifier must not change while its parameter is in the set, because removal looks the entry up
 * by it.
 */
#include "mvxdata/desc/ParametersSet.h"

#include <algorithm>

#include <memory>

#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/Type.h"

namespace Ptv::MVXData::Desc {

namespace {
std::string setIdentifier(int kind, const std::string& identifier)
{
    if (kind == 0)
        return "__common__";
    if (kind == 1)
        return "__main__";
    return identifier;
}
} // namespace

ParametersSet::ParametersSet(int kind, const std::string& identifier, const std::string& label,
                             const std::string& description, int flags, std::string structName)
    : identifier(setIdentifier(kind, identifier))
    , label(label)
    , description(description)
    , kind(kind)
    , flags(flags)
    , structName(std::move(structName))
{
}

ParametersSet::~ParametersSet()
{
    // Only the list owns, so the same pointer must not be added twice: it would be deleted twice
    // here.
    for (Parameter* parameter : parameters)
        delete parameter;
}

ParametersSet& ParametersSet::addParameter(Parameter* parameter)
{
    return insertParameter(parameters.size(), parameter);
}

ParametersSet& ParametersSet::insertParameter(std::size_t position, Parameter* parameter)
{
    if (!parameter)
        return *this;
    // Owned from here on, also when the index or the list cannot grow.
    std::unique_ptr<Parameter> owned(parameter);
    // Room grows geometrically: a set of thousands of parameters (an
    // instance of a large graph) is built in linear time.
    if (parameters.size() == parameters.capacity())
        parameters.reserve(std::max<std::size_t>(8, 2 * parameters.size()));
    // The room reserved above keeps the insertion below from reallocating, and so from throwing,
    // after release(). If this step throws, the parameter is deleted and no index entry points to
    // it.
    byIdentifier.try_emplace(parameter->identifier, parameter);
    parameters.insert(parameters.begin() + std::ptrdiff_t(std::min(position, parameters.size())), owned.release());
    fileMainInput(parameter);
    return *this;
}

std::unique_ptr<Parameter> ParametersSet::takeParameter(std::size_t position)
{
    if (position >= parameters.size())
        return nullptr;
    std::unique_ptr<Parameter> taken(parameters[position]);
    parameters.erase(parameters.begin() + std::ptrdiff_t(position));
    unfile(taken.get());
    return taken;
}

std::unique_ptr<Parameter> ParametersSet::replaceParameter(std::size_t position, Parameter* parameter)
{
    std::unique_ptr<Parameter> owned(parameter);
    if (!parameter || position >= parameters.size())
        return nullptr;
    std::unique_ptr<Parameter> taken(parameters[position]);
    // The old entry goes first so that a replacement with the same identifier can be indexed;
    // try_emplace would otherwise keep the old pointer.
    unfile(taken.get());
    byIdentifier.try_emplace(parameter->identifier, parameter);
    parameters[position] = owned.release();
    fileMainInput(parameter);
    return taken;
}

void ParametersSet::fileMainInput(Parameter* parameter)
{
    if ((parameter->type & Type::IMAGE_TYPES) != 0 && (parameter->flags & MAIN_INPUT) != 0)
        mainInput = parameter;
}

void ParametersSet::unfile(const Parameter* parameter)
{
    // Compares the pointer as well, since removing a second parameter of the same identifier must
    // leave the first one's entry alone.
    if (const auto filed = byIdentifier.find(parameter->identifier);
        filed != byIdentifier.end() && filed->second == parameter)
        byIdentifier.erase(filed);
    // No other image input is promoted; the main input stays null until one is filed again.
    if (mainInput == parameter)
        mainInput = nullptr;
}

Parameter* ParametersSet::getParameter(const std::string& identifier) const
{
    const auto it = byIdentifier.find(identifier);
    return it == byIdentifier.end() ? nullptr : it->second;
}

} // namespace Ptv::MVXData::Desc
