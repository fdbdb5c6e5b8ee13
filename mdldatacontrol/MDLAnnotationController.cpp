/*
 * Wraps one annotation in a controller that makes a parameter controller per argument and passes
 * reads and writes of the annotation's value to the first of them. Data changes arrive through the
 * listener and leave as one signal.
 */
#include "mdldatacontrol/MDLAnnotationController.h"

#include "iray/types/MDLNames.h"
#include "mdldatacontrol/MDLAnnotationParamController.h"

namespace Zel::MDLDataControl {

MDLAnnotationController::MDLAnnotationController(const AnnotationBox& annotation)
    : m_annotation(annotation)
{
    Zel::MDLData::Content::MDLAnnotation* data = m_annotation.get();
    if (!data)
        return;
    m_parameters.reserve(data->arguments.size());
    // Keeps argument order, on which getValue and setValue rely when they take the front entry.
    // The vector is filled only here.
    for (Zel::MDLData::Content::MDLOperandBase* operand : data->arguments.items())
        m_parameters.push_back(MDLAnnotationParamController::create(MDLAnnotationParamController::OperandBox(operand)));
    m_listener.connect([this](const Ptv::Data::DataMessage&) { Q_EMIT parametersModified(); });
    data->addListener(m_listener);
}

MDLAnnotationController::~MDLAnnotationController() = default;

MDLAnnotationController::SPtr MDLAnnotationController::create(const AnnotationBox& annotation)
{
    return std::make_shared<MDLAnnotationController>(annotation);
}

std::string MDLAnnotationController::getName() const
{
    const Zel::MDLData::Content::MDLAnnotation* data = m_annotation.get();
    return data ? Ptv::IRay::toMDLDatabaseName(data->mdlPath.value()) : std::string();
}

std::shared_ptr<MDLAnnotationParamController> MDLAnnotationController::getParameter(const std::string& name) const
{
    for (const auto& parameter : m_parameters) {
        // The operand is tested before the name, so a parameter whose operand is gone can never
        // match, whatever name is asked for.
        if (parameter->getOperand() && parameter->getName() == name)
            return parameter;
    }
    return nullptr;
}

Ptv::IRay::Data::SPtr MDLAnnotationController::getValue() const
{
    return m_parameters.empty() ? nullptr : m_parameters.front()->getValue();
}

bool MDLAnnotationController::setValue(const Ptv::IRay::Data::SPtr& value)
{
    return !m_parameters.empty() && m_parameters.front()->setValue(value, false);
}

} // namespace Zel::MDLDataControl
