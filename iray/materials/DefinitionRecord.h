#pragma once

// What function and material definitions keep: the context (weakly), the
// name, the shared removal right of the element and the parts made on
// first use.

#include "iray/materials/ReturnValue.h"
#include "iray/runtime/Context.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

namespace Ptv::IRay {

class AnnotationsController;
class Context;
class ElementLease;
class ParametersController;

class DefinitionRecord
{
public:
    DefinitionRecord(Context& context, std::string name, std::int32_t kind);
    ~DefinitionRecord();

    Context* getContext() const { return m_context.data(); }
    const std::string& getName() const { return m_name; }
    const std::shared_ptr<ParametersController>& parameters() const;
    const std::shared_ptr<AnnotationsController>& annotations() const;
    const std::shared_ptr<AnnotationsController>& returnAnnotations() const;

    /// Made by the definition on first use.
    mutable std::optional<ReturnValue> returnValue;
    mutable std::optional<bool> exported;

private:
    QPointer<Context> m_context;
    std::string m_name;
    std::shared_ptr<ElementLease> m_lease;
    mutable std::shared_ptr<ParametersController> m_parameters;
    mutable std::shared_ptr<AnnotationsController> m_annotations;
    mutable std::shared_ptr<AnnotationsController> m_returnAnnotations;
};

} // namespace Ptv::IRay
