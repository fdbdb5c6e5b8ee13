#pragma once

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl {
class GraphController;
}

namespace Zel::ModuleDataControl {

using ControllerObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

/// The graph controller of a data object: made on the first call by the
/// first registered data component that makes one, then kept on the object
/// (also when none was made). The object owns the controller: it is deleted
/// with the object, by the cache or by the holder of the component that
/// made it (the cache keeps a tracked reference). The object must be alive.
Ptv::MVXDataControl::GraphController* getCachedController(const ControllerObjectBox& object);
/// The controller already kept on the object, without making one; null
/// when the object has none (or is gone).
Ptv::MVXDataControl::GraphController* findCachedController(const ControllerObjectBox& object);
/// The first controller the registered data components make for the
/// object, owned by the caller, not kept.
Ptv::MVXDataControl::GraphController* findComponentController(const ControllerObjectBox& object);

} // namespace Zel::ModuleDataControl
