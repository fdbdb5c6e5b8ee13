/*
 * Fills the function registry at construction and answers lookups from two hash maps, one by
 * identifier and one by kind, which add feeds together with the ordered list.
 */
#include "mvxdata/desc/Functions.h"

#include "mvxdata/desc/Function.h"

namespace Ptv::MVXData::Desc {

Functions::Functions()
{
    // Registration order: constants and vectors, variables and samplers,
    // casts, operators to mathematical functions, control flow, instance and
    // passthrough.
    addConstantsAndVectors();
    addVariablesAndSamplers();
    addCasts();
    addOperatorsAndMathematics();
    addControlAndGraphLevel();
}

Functions::~Functions() = default;

void Functions::add(const std::shared_ptr<Function>& function)
{
    if (!function)
        return;
    // try_emplace leaves an existing entry alone, so a second description with a used identifier
    // but a new kind is found by kind only, yet still joins the list.
    m_byIdentifier.try_emplace(function->identifier, function);
    m_byKind.try_emplace(static_cast<int>(function->kind), function);
    m_functions.push_back(function);
}

std::shared_ptr<Function> Functions::getFunction(const std::string& identifier) const
{
    const auto it = m_byIdentifier.find(identifier);
    return it == m_byIdentifier.end() ? nullptr : it->second;
}

std::shared_ptr<Function> Functions::getFunction(int kind) const
{
    const auto it = m_byKind.find(kind);
    return it == m_byKind.end() ? nullptr : it->second;
}

} // namespace Ptv::MVXData::Desc
