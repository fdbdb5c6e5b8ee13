/*
 * Stores what a definition needs for its whole life and builds its controllers and return value on
 * demand. Each accessor hands a builder to its `BuiltOnce` member together with the shared mutex;
 * the mutex is recursive, so a builder may ask for another part on the same thread.
 */
#include "iray/materials/DefinitionRecord.h"

#include "iray/materials/AnnotationsController.h"
#include "iray/materials/ElementLease.h"
#include "iray/materials/ParametersController.h"
#include "iray/runtime/Context.h"

namespace Ptv::IRay {

// Members are initialised in declaration order, so the lease must use `m_name`: the parameter
// `name` has already been moved from.
DefinitionRecord::DefinitionRecord(Context& context, std::string name, std::int32_t kind)
    : m_context(&context), m_name(std::move(name)), m_lease(ElementLease::acquire(context, m_name, kind))
{
}

DefinitionRecord::~DefinitionRecord() = default;

const std::shared_ptr<ParametersController>& DefinitionRecord::parameters() const
{
    return m_parameters.get(m_mutex, [this]() -> std::shared_ptr<ParametersController> {
        // The context is looked up when the build runs, not when the record is made, as it may
        // have gone in between.
        Context* context = getContext();
        return context ? std::make_shared<ParametersController>(*context, m_name) : nullptr;
    });
}

const std::shared_ptr<AnnotationsController>& DefinitionRecord::annotations() const
{
    return m_annotations.get(m_mutex, [this]() -> std::shared_ptr<AnnotationsController> {
        Context* context = getContext();
        return context ? AnnotationsController::createForDefinition(*context, m_name) : nullptr;
    });
}

const std::shared_ptr<AnnotationsController>& DefinitionRecord::returnAnnotations() const
{
    return m_returnAnnotations.get(m_mutex, [this]() -> std::shared_ptr<AnnotationsController> {
        Context* context = getContext();
        return context ? AnnotationsController::createForReturnValue(*context, m_name) : nullptr;
    });
}

const ReturnValue& DefinitionRecord::returnValue(const std::function<ReturnValue()>& build) const
{
    // The first caller's `build` determines the value, so callers must pass equivalent functions.
    return m_returnValue.get(m_mutex, build);
}

bool DefinitionRecord::exported(const std::function<bool()>& build) const
{
    return m_exported.get(m_mutex, build);
}

} // namespace Ptv::IRay
