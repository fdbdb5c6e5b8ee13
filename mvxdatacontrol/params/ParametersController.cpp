#include "mvxdatacontrol/params/ParametersController.h"

#include <unordered_set>

#include "data/FindParent.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInputBridge.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/FxMapData.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/graph/FxMapDataController.h"
#include "mvxdatacontrol/params/ParameterController.h"

namespace Ptv::MVXDataControl {

ParametersController::ParametersController(const ParameterListBox& parameters, const Sets& sets,
                                           bool useSecondRelativeMode)
    : m_parameters(parameters)
{
    createParameterControllers(sets, useSecondRelativeMode);
}

ParametersController::~ParametersController()
{
    for (ParameterController* controller : m_controllers)
        delete controller;
    m_controllers.clear();
    m_parameters.reset();
}

void ParametersController::createParameterControllers(const Sets& sets, bool useSecondRelativeMode)
{
    const Sets held = sets; // keeps the descriptions alive while they are read
    // Identifiers already held by a controller of a "__main__" set.
    std::unordered_set<std::string> mainIdentifiers;
    for (const ParameterController* controller : m_controllers) {
        if (controller->getParametersSetKind() == 1 && controller->getParameterDesc())
            mainIdentifiers.insert(controller->getParameterDesc()->identifier);
    }
    unsigned int added = 0;
    for (const auto& set : held) {
        if (!set)
            continue;
        for (const Ptv::MVXData::Desc::Parameter* description : set->parameters) {
            if (!description)
                continue;
            if ((description->flags & Ptv::MVXData::Desc::HIDDEN) && !description->properties.count("showInProperties"))
                continue;
            if (mainIdentifiers.count(description->identifier))
                continue;
            if (set->kind == 1)
                mainIdentifiers.insert(description->identifier);
            auto* controller = new ParameterController(description, useSecondRelativeMode, set->kind, m_parameters);
            // Only a controller with a modifier ever announces a change.
            if (controller->getModifier()) {
                controller->m_owner = this;
                controller->m_ownerIdentifier = description->identifier;
            }
            m_controllers.append(controller);
            parameterControllerAdded(added++);
        }
    }
}

void ParametersController::rebuildParameterControllers(const Sets& sets, bool useSecondRelativeMode)
{
    while (!m_controllers.isEmpty()) {
        parameterControllerAboutToBeRemoved(0);
        delete m_controllers.takeFirst();
    }
    createParameterControllers(sets, useSecondRelativeMode);
}

ParameterController* ParametersController::getParameterController(const std::string& identifier) const
{
    for (ParameterController* controller : m_controllers) {
        if (controller->getParameterDesc() && controller->getParameterDesc()->identifier == identifier)
            return controller;
    }
    return nullptr;
}

ParameterController* ParametersController::getParameterController(const std::string& identifier, int kind) const
{
    for (ParameterController* controller : m_controllers) {
        if (controller->getParametersSetKind() == kind && controller->getParameterDesc() &&
            controller->getParameterDesc()->identifier == identifier)
            return controller;
    }
    return nullptr;
}

ParameterController* ParametersController::getParameterController(const ParameterBox& parameter) const
{
    if (!parameter)
        return nullptr;
    for (ParameterController* controller : m_controllers) {
        if (controller->getParameterValueBox().get() == parameter.get())
            return controller;
    }
    return nullptr;
}

ParametersController* ParametersController::fromBox(const ParameterListBox& parameters)
{
    Ptv::Data::BaseObject* owner = parameters ? parameters->parent() : nullptr;
    if (!owner)
        return nullptr;
    if (auto* graph = dynamic_cast<Ptv::MVXData::Content::Graph*>(owner)) {
        CompGraphController* controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
        return controller ? controller->getParametersController() : nullptr;
    }
    if (dynamic_cast<Ptv::MVXData::Content::CompInstance*>(owner) ||
        dynamic_cast<Ptv::MVXData::Content::CompFilter*>(owner) ||
        dynamic_cast<Ptv::MVXData::Content::CompInputBridge*>(owner)) {
        auto* node = Ptv::Data::findParent<Ptv::MVXData::Content::CompNode>(owner);
        auto* controller = dynamic_cast<CompNodeController*>(
            CompNodeController::findController(Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>(node)));
        return controller ? controller->getParametersController() : nullptr;
    }
    if (auto* data = dynamic_cast<Ptv::MVXData::Content::FxMapData*>(owner)) {
        FxMapDataController* controller = FxMapDataController::fromDataBox(FxMapDataController::FxMapDataBox(data));
        return controller ? controller->getParametersController() : nullptr;
    }
    return nullptr;
}

} // namespace Ptv::MVXDataControl
