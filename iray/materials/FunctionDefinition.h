#pragma once

#include "iray/materials/Definition.h"
#include "iray/materials/OverloadFilter.h"

#include <unordered_map>
#include <vector>

namespace Ptv::IRay {

class Context;
class MDLModule;

/// A function definition of a loaded MDL module. Its controllers, return
/// value and exported flag are read from the database on first use, once
/// and whole whichever threads ask first, and kept; the semantic tests ask
/// the database each time. Every wrapper of one
/// definition shares the right to remove its element: the last one to go
/// removes it (see `ElementLease`). The context is held weakly.
class FunctionDefinition final : public Definition
{
public:
    using SPtr = std::shared_ptr<FunctionDefinition>;

    FunctionDefinition(Context& context, const std::string& name);
    ~FunctionDefinition() override;

    const std::string& getName() const override;
    /// The module the database reports for the definition (a function or a
    /// material definition); empty for any other element.
    std::string getModuleName() const override;
    const std::shared_ptr<ParametersController>& getParametersController() const override;
    const std::shared_ptr<AnnotationsController>& getAnnotationsController() const override;
    /// The converted return type (empty when the element is no function
    /// definition or the type does not convert) with the return annotations.
    const ReturnValue& getReturnValue() const override;
    bool isExported() const override;

    /// The loaded module of `getModuleName`, empty when none.
    std::shared_ptr<MDLModule> getModule() const;
    /// The module's definition of the first overload that the renderer
    /// finds for arguments of these types (by parameter name).
    SPtr findOverloadForArgumentTypes(const std::unordered_map<std::string, Type::SPtr>& argumentTypes) const;
    /// The module's overloads of this definition under the filter.
    std::vector<SPtr> getOverloads(const OverloadFilter& filter = OverloadFilter()) const;

    bool isCast() const;
    bool isArrayIndex() const;
    bool isTernary() const;
    bool isFieldAccess() const;
    bool isArrayLength() const;
    /// Whether the MDL name is "T[](...)".
    bool isArrayConstructor() const;
    /// Cast, ternary, array constructor, array index or array length.
    bool needsArguments() const;

    Context* getContext() const;

    class Data;

private:
    bool hasSemantic(std::int32_t code) const;

    std::unique_ptr<Data> d;
};

} // namespace Ptv::IRay
