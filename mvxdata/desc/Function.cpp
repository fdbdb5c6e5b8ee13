#include "mvxdata/desc/Function.h"

#include <utility>

namespace Ptv::MVXData::Desc {

Function::Input::Input(std::string identifier, int types)
    : identifier(std::move(identifier))
    , types(types)
{
}

Function::Input::Input(std::string identifier, int types, std::string label)
    : identifier(std::move(identifier))
    , types(types)
    , label(std::move(label))
{
}

Function::Input::Input(std::string identifier, int types, int flags, std::string label,
                       std::string description)
    : identifier(std::move(identifier))
    , types(types)
    , flags(flags)
    , label(std::move(label))
    , description(std::move(description))
{
}

Function::Function(std::string identifier, FunctionsEnum kind, int outputType, int valueType,
                   std::string category, std::string label, std::string description)
    : identifier(std::move(identifier))
    , kind(kind)
    , outputType(outputType)
    , valueType(valueType)
    , category(std::move(category))
    , label(std::move(label))
    , description(std::move(description))
{
}

Function::Function(std::string identifier, FunctionsEnum kind, int outputType, Inputs&& inputs,
                   std::string category, std::string label, std::string description, int flags)
    : identifier(std::move(identifier))
    , kind(kind)
    , outputType(outputType)
    , flags(flags)
    , inputs(std::move(inputs))
    , category(std::move(category))
    , label(std::move(label))
    , description(std::move(description))
{
}

Function::Function(std::string identifier, FunctionsEnum kind, int templateType, int outputType,
                   Inputs&& inputs, std::string category, std::string label,
                   std::string description, int flags)
    : Function(std::move(identifier), kind, outputType, std::move(inputs), std::move(category),
               std::move(label), std::move(description), flags)
{
    if (templateType != 0)
        templateTypes.push_back(templateType);
}

Function::Function(std::string identifier, FunctionsEnum kind, int templateType, int outputType,
                   int valueType, Inputs&& inputs, std::string category, std::string label,
                   std::string description, const Properties& properties)
    : Function(std::move(identifier), kind, templateType, outputType, std::move(inputs),
               std::move(category), std::move(label), std::move(description))
{
    this->valueType = valueType;
    this->properties = properties;
}

Function::Function(std::string identifier, FunctionsEnum kind, int outputType, int valueType,
                   Inputs&& inputs, std::string category, std::string label,
                   std::string description, const Properties& properties)
    : Function(std::move(identifier), kind, outputType, std::move(inputs), std::move(category),
               std::move(label), std::move(description))
{
    this->valueType = valueType;
    this->properties = properties;
}

Function::Function(std::string identifier, FunctionsEnum kind, int outputType, int valueType,
                   Inputs&& inputs, std::string label, std::string description)
    : Function(std::move(identifier), kind, outputType, std::move(inputs), std::string(),
               std::move(label), std::move(description))
{
    this->valueType = valueType;
}

Function::Function(std::string identifier, FunctionsEnum kind, int outputType,
                   const Inputs& inputs, std::string label, std::string description)
    : Function(std::move(identifier), kind, outputType, Inputs(inputs), std::string(),
               std::move(label), std::move(description))
{
}

Function::Inputs Function::appendInput(const Inputs& inputs, Input input)
{
    Inputs result(inputs);
    result.push_back(std::move(input));
    return result;
}

} // namespace Ptv::MVXData::Desc
