#pragma once

#include "moduledatacontrol/ModuleDataComponent.h"

namespace Zel::MDLDataControl {

/// The data component of MDL graphs, registered by the service hub at
/// start-up: the module data component's object URLs, uids and empty
/// copies of MDL graphs and nodes, and their graph controllers. It resolves
/// no named module types.
class MDLDataComponent : public Zel::ModuleDataControl::ModuleDataComponent
{
public:
    MDLDataComponent();
    ~MDLDataComponent() override;

    /// The controller of a live MDL graph whose implementation is absent or
    /// custom (`MDLGraphController::getController`): the same one on every
    /// request, made and initialised once. It belongs to the graph (a holder
    /// attached to it deletes it with the graph), not to the caller. Null for
    /// any other object and for MaterialX or model graphs.
    Ptv::MVXDataControl::GraphController* createGraphController(const ObjectBox& box) override;
};

} // namespace Zel::MDLDataControl
