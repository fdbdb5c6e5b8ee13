#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mvxdata/desc/FunctionsEnum.h"
#include "mvxdata/desc/Properties.h"

namespace Ptv::MVXData::Desc {

/// Description of one kind of function node: identifier, kind, output
/// type, inputs, the type of the node's own constant value, the types its
/// template type may take, group, untranslated label and help text, and
/// hints about its value. Created with `new`, shared through
/// `std::shared_ptr`, read-only once built.
struct Function
{
    /// One input connector of a function node.
    struct Input
    {
        std::string identifier;
        int types = 0; ///< accepted types; TEMPLATE1 stands for the template type
        int flags = 0;
        std::string label;
        std::string description;

        Input(std::string identifier, int types);
        Input(std::string identifier, int types, std::string label);
        Input(std::string identifier, int types, int flags, std::string label,
              std::string description);
    };
    using Inputs = std::vector<Input>;

    std::string identifier;
    FunctionsEnum kind;
    int outputType = 0;
    int flags = 0;
    Inputs inputs;
    int valueType = 0;
    std::vector<int> templateTypes; ///< one mask for template kinds, none otherwise
    std::string category;
    std::string label;
    std::string description;
    Properties properties;

    // Construction forms. The input list is moved in, properties are
    // copied, a template type of 0 is not appended to `templateTypes`.

    /// value: constants and get nodes
    Function(std::string identifier, FunctionsEnum kind, int outputType, int valueType,
             std::string category, std::string label, std::string description);
    /// inputs, and inputs and flags
    Function(std::string identifier, FunctionsEnum kind, int outputType, Inputs&& inputs,
             std::string category, std::string label, std::string description, int flags = 0);
    /// template, and template and flags
    Function(std::string identifier, FunctionsEnum kind, int templateType, int outputType,
             Inputs&& inputs, std::string category, std::string label, std::string description,
             int flags = 0);
    /// template and value, and template, value and properties
    Function(std::string identifier, FunctionsEnum kind, int templateType, int outputType,
             int valueType, Inputs&& inputs, std::string category, std::string label,
             std::string description, const Properties& properties = {});
    /// value and properties: swizzles and samplers
    Function(std::string identifier, FunctionsEnum kind, int outputType, int valueType,
             Inputs&& inputs, std::string category, std::string label, std::string description,
             const Properties& properties);
    /// no category: the function instance
    Function(std::string identifier, FunctionsEnum kind, int outputType, int valueType,
             Inputs&& inputs, std::string label, std::string description);
    /// run-time: the description a function-instance node builds for itself
    /// (the inputs are copied)
    Function(std::string identifier, FunctionsEnum kind, int outputType, const Inputs& inputs,
             std::string label, std::string description);

    /// Returns a new list: a copy of `inputs` followed by `input`.
    static Inputs appendInput(const Inputs& inputs, Input input);
};

} // namespace Ptv::MVXData::Desc
