#pragma once

#include <vector>

#include <boost/signals2/connection.hpp>

#include "mvxdatacontrol/graph/CompNodeController.h"

namespace Ptv::MVXData::Content {
class CompInputBridge;
}

namespace Ptv::MVXDataControl {

class EntryInputController;
class UsagesController;

/// Controller of the node that stands for an entry input of the graph: one
/// output connector "unique_filter_output"; identifier, texts and type from
/// the graph input, or the ghost texts when that input is gone; the node is
/// invalidated when the input's type or default value changes.
class CompInputNodeController : public CompNodeController
{
public:
    CompInputNodeController(const CompNodeBox& node, GraphController* graphController);
    ~CompInputNodeController() override;

    ConnectorTypeRecord getOutputType(const std::string& identifier) const override;
    std::string getOutputIdentifier(std::uint32_t outputUid) const override;
    QString getIdentifier() const override;
    QString getLabel() const override;
    QString getDescription() const override;
    const Ptv::MVXData::Desc::Parameter* getParameterDesc(const std::string& identifier) const override;

    /// The represented entry input's controller, or null (ghost).
    EntryInputController* getInputController() const;
    UsagesController* getUsagesController() const;
    bool isPrimaryInput() const;

    /// The controller of the node holding the input bridge.
    static CompInputNodeController*
    fromInputBridge(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompInputBridge>& bridge);

private:
    std::vector<boost::signals2::scoped_connection> m_inputConnections;
};

} // namespace Ptv::MVXDataControl
