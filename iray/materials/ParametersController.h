#pragma once

#include "iray/materials/AnnotationsController.h"
#include "iray/materials/ParameterTable.h"
#include "iray/types/Data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ptv::IRay {

class Context;

/// The parameters of one database element (a function or material
/// definition, a function call or a material instance): read once into a
/// table when made, each with its type, annotations and, for a texture
/// parameter whose definition default names a texture, a copy of that
/// texture. Counts, names, types and the enabled state are asked of the
/// renderer each time. It also reads, sets and resets arguments.
class ParametersController
{
public:
    using SPtr = std::shared_ptr<ParametersController>;

    ParametersController(Context& context, const std::string& elementName);
    ParametersController(const ParametersController&) = delete;
    ParametersController& operator=(const ParametersController&) = delete;
    ~ParametersController();

    const std::shared_ptr<ParameterTable>& getParameters() const;
    Parameter::SPtr getParameter(std::size_t index) const;
    Parameter::SPtr getParameter(const std::string& name) const;
    std::int32_t getParameterIndex(const std::string& name) const;
    std::vector<Parameter::SPtr> getParametersByUsage(const std::string& usage) const;
    std::string getParameterUsage(std::size_t index) const;
    std::uint64_t getParameterCount() const;
    std::string getParameterName(std::size_t index) const;
    Type::SPtr getParameterType(std::size_t index) const;
    /// The evaluator's answer for calls and instances; true otherwise.
    bool isParameterEnabled(std::size_t index) const;

    /// The current argument of a call or instance, or the default of a
    /// definition; the output is set on success only.
    bool getArgument(std::size_t index, Data::SPtr& value) const;
    bool getArgument(const std::string& name, Data::SPtr& value) const;
    /// Every argument of a call or instance that converts, with its name,
    /// in the renderer's order, read in one transaction; empty for a
    /// definition.
    std::vector<std::pair<std::string, Data::SPtr>> getArguments() const;
    /// The definition's default of the parameter; the output is replaced
    /// whenever the definition has a default expression for it.
    bool getDefaultValue(const std::string& name, Data::SPtr& value) const;
    /// Sets an argument of a call or instance in a counted transaction that
    /// commits on success and aborts otherwise; the renderer's refusal is
    /// logged ("Parameter name does not exist." and the like). A value that
    /// converts to no expression fails.
    bool setArgument(const std::string& name, const Data::SPtr& value);
    /// Sets the argument back to the definition's default, or to a constant
    /// default of its type when the definition has none.
    bool resetArgument(const std::string& name);
    bool resetArgument(std::size_t index);
    /// Every argument back to its default, in one counted transaction and
    /// one edit of the element.
    void resetArguments();
    /// Sets the named arguments in one counted transaction and one edit of
    /// the element; an empty list resets every argument. A value that makes
    /// no expression, or that the renderer refuses (logged), makes that
    /// argument its default. The count of values set (of arguments reset
    /// for an empty list).
    std::size_t setArguments(const std::vector<std::pair<std::string, Data::SPtr>>& values);

    const std::string& getElementName() const;
    /// 30, 31, 32 or 33 (other numbers as read), -1 when no element was
    /// found.
    std::int32_t getElementKind() const;

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

/// Adds "::anno::usage(string)" with the argument "hint" set to the
/// parameter's name, unless a usage or sampler-usage annotation is present;
/// local to the controller.
void addDefaultUsage(const AnnotationsController::SPtr& annotations, const std::string& parameterName);

} // namespace Ptv::IRay
