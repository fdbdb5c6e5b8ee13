#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mvxdatacontrol/graph/BaseNodeController.h"

namespace Ptv::MVXData::Content {
class FxMapNode;
}

namespace Ptv::MVXData::Desc {
class ParametersSet;
}

namespace Ptv::MVXDataControl {

class FxMapDataController;

/// Controller of one node of an FX-map graph: one output connector
/// "unique_filter_output" and one input connector per FX-map connector of
/// the node kind's parameter set of the "fxmaps" description (none when the
/// kind is unknown). Every connector carries the FX-map type (4096).
/// Created and owned by the FX-map graph controller.
class FxMapNodeController : public BaseNodeController
{
public:
    using FxMapNodeBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FxMapNode>;

    FxMapNodeController(const FxMapNodeBox& node, GraphController* graphController);
    ~FxMapNodeController() override;

    ConnectorTypeRecord getInputType(const std::string& identifier) const override;
    ConnectorTypeRecord getOutputType(const std::string& identifier) const override;
    /// True for a node of the kind "passthrough" (a dot).
    bool isPassthrough() const override;
    std::string getOutputIdentifier(std::uint32_t outputUid) const override;
    /// The translated label of the node kind's parameter set.
    QString getIdentifier() const override;
    /// The translated description of the node kind's parameter set.
    QString getDescription() const override;

    /// The uid the node had when the controller was made.
    std::uint32_t getRecordedUid() const { return m_uid; }
    /// The uid of the data record the node uses (0 when the node is gone).
    std::uint32_t getDataUid() const;
    FxMapNodeBox getFxMapNode() const;
    /// The node kind (the identifier of its parameter set), untranslated.
    QString getParametersSetIdentifier() const;
    /// The controller of the node's data record, found through the graph's
    /// controller; null when any step finds nothing.
    FxMapDataController* getDataController() const;

    /// The "fxmaps" description's parameter set of the kind; null when the
    /// kind names none.
    static std::shared_ptr<Ptv::MVXData::Desc::ParametersSet> findParametersSet(const std::string& kind);

private:
    std::uint32_t m_uid = 0;
    std::shared_ptr<Ptv::MVXData::Desc::ParametersSet> m_set;
};

} // namespace Ptv::MVXDataControl
