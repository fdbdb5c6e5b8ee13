#pragma once

#include "iray/materials/Definition.h"

namespace Ptv::IRay {

class Context;

/// A material definition of a loaded MDL module: it returns the predefined
/// material structure. Its controllers and return value are made on first
/// use, once and whole whichever threads ask first, and kept; `isExported`
/// asks the database each time. Wrappers share the right to remove the
/// element as function definitions do.
class MaterialDefinition final : public Definition
{
public:
    using SPtr = std::shared_ptr<MaterialDefinition>;

    MaterialDefinition(Context& context, const std::string& name);
    ~MaterialDefinition() override;

    const std::string& getName() const override;
    /// Derived from the name, without the database.
    std::string getModuleName() const override;
    const std::shared_ptr<ParametersController>& getParametersController() const override;
    const std::shared_ptr<AnnotationsController>& getAnnotationsController() const override;
    const ReturnValue& getReturnValue() const override;
    bool isExported() const override;

    Context* getContext() const;

    class Data;

private:
    std::unique_ptr<Data> d;
};

} // namespace Ptv::IRay
