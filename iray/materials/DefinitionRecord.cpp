#include "iray/materials/DefinitionRecord.h"

#include "iray/materials/AnnotationsController.h"
#include "iray/materials/ElementLease.h"
#include "iray/materials/ParametersController.h"
#include "iray/runtime/Context.h"

namespace Ptv::IRay {

DefinitionRecord::DefinitionRecord(Context& context, std::string name, std::int32_t kind)
    : m_context(&context), m_name(std::move(name)), m_lease(ElementLease::acquire(context, m_name, kind))
{
}

DefinitionRecord::~DefinitionRecord() = default;

const std::shared_ptr<ParametersController>& DefinitionRecord::parameters() const
{
    if (!m_parameters && m_context)
        m_parameters = std::make_shared<ParametersController>(*m_context, m_name);
    return m_parameters;
}

const std::shared_ptr<AnnotationsController>& DefinitionRecord::annotations() const
{
    if (!m_annotations && m_context)
        m_annotations = AnnotationsController::createForDefinition(*m_context, m_name);
    return m_annotations;
}

const std::shared_ptr<AnnotationsController>& DefinitionRecord::returnAnnotations() const
{
    if (!m_returnAnnotations && m_context)
        m_returnAnnotations = AnnotationsController::createForReturnValue(*m_context, m_name);
    return m_returnAnnotations;
}

} // namespace Ptv::IRay
