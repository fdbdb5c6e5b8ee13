#pragma once

// What function and material definitions keep: the context (weakly), the
// name, the shared removal right of the element and the parts built on
// first use, once and whole on any number of threads (`Core::BuiltOnce`).

#include "core/BuiltOnce.h"
#include "iray/materials/ReturnValue.h"
#include "iray/runtime/Context.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <mutex>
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
    /// Built on first use; empty once the context is gone.
    const std::shared_ptr<ParametersController>& parameters() const;
    const std::shared_ptr<AnnotationsController>& annotations() const;
    const std::shared_ptr<AnnotationsController>& returnAnnotations() const;
    /// Built by `build` on first use, which the definition gives.
    const ReturnValue& returnValue(const std::function<ReturnValue()>& build) const;
    bool exported(const std::function<bool()>& build) const;

private:
    QPointer<Context> m_context;
    std::string m_name;
    std::shared_ptr<ElementLease> m_lease;
    /// The lock of the parts' first builds.
    mutable std::recursive_mutex m_mutex;
    Core::BuiltOnce<std::shared_ptr<ParametersController>> m_parameters;
    Core::BuiltOnce<std::shared_ptr<AnnotationsController>> m_annotations;
    Core::BuiltOnce<std::shared_ptr<AnnotationsController>> m_returnAnnotations;
    Core::BuiltOnce<ReturnValue> m_returnValue;
    Core::BuiltOnce<bool> m_exported;
};

} // namespace Ptv::IRay
