#pragma once

#include "iray/materials/FunctionDefinition.h"

#include <memory>

namespace Ptv::IRay {

class Context;

/// The MDL function that can drive a material parameter, and how it is
/// called; the definition is empty when its function is not loaded.
class ParameterAttachment
{
public:
    using SPtr = std::shared_ptr<ParameterAttachment>;

    explicit ParameterAttachment(FunctionDefinition::SPtr definition) : m_definition(std::move(definition)) {}
    ParameterAttachment(const ParameterAttachment&) = delete;
    ParameterAttachment& operator=(const ParameterAttachment&) = delete;
    virtual ~ParameterAttachment() = default;

    const FunctionDefinition::SPtr& getDefinition() const { return m_definition; }

    /// The first overload of the function of that name that the context's
    /// function definition manager knows; empty when none.
    static FunctionDefinition::SPtr resolve(Context& context, const std::string& name);

private:
    FunctionDefinition::SPtr m_definition;
};

} // namespace Ptv::IRay
