#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/LazySignal.h"

#include <QList>

#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class FxMapData;
}

namespace Ptv::MVXData::Desc {
class ParametersSet;
}

namespace Ptv::MVXDataControl {

class ParameterController;
class ParametersController;

/// Controller of one data record of an FX-map graph (the parameter values
/// of the FX-map nodes that use it): its uid, kind and parameter set, the
/// controllers of its parameters, with a signal for every committed change
/// of the record. Created and owned by the FX-map graph controller, one per
/// record.
class FxMapDataController
{
public:
    using FxMapDataBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FxMapData>;

    explicit FxMapDataController(const FxMapDataBox& data);
    ~FxMapDataController();
    FxMapDataController(const FxMapDataController&) = delete;
    FxMapDataController& operator=(const FxMapDataController&) = delete;

    /// The controller of the record, found through its graph's controller;
    /// null when the record is in no FX-map graph.
    static FxMapDataController* fromDataBox(const FxMapDataBox& data);

    /// The record's uid (0 when it is gone).
    std::uint32_t getUid() const;
    /// The record's kind (the identifier of its parameter set).
    std::string getType() const;
    const FxMapDataBox& getData() const { return m_data; }
    /// The "fxmaps" description's parameter set of the record's kind; null
    /// for a kind the node library does not know.
    const std::shared_ptr<Ptv::MVXData::Desc::ParametersSet>& getParametersSet() const { return m_set; }
    /// The controllers of the record's parameters (none for an unknown
    /// kind or a record that was gone when the controller was made).
    ParametersController* getParametersController() const;
    const QList<ParameterController*>& getParameterControllers() const;
    /// The controller of the record's parameter with the identifier, or null.
    ParameterController* getParameterController(const std::string& identifier) const;

    /// A parameter controller was added at the position.
    Ptv::Core::LazySignal<void(unsigned int)> parameterControllerAdded;
    /// The parameter controller at the position is about to be removed.
    Ptv::Core::LazySignal<void(unsigned int)> parameterControllerAboutToBeRemoved;
    /// The record changed (its parameters included), once per committed
    /// modification.
    Ptv::Core::LazySignal<void()> changed;
    /// A parameter controller of the record announced a change.
    Ptv::Core::LazySignal<void()> parameterChanged;
    /// The record's uid changed.
    Ptv::Core::LazySignal<void()> uidChanged;

private:
    struct Impl;

    FxMapDataBox m_data;
    std::shared_ptr<Ptv::MVXData::Desc::ParametersSet> m_set;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl
