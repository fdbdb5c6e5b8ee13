#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "data/DataPointerBox.h"
#include "module/PluginDesc.h"

namespace Ptv::MVXData::Content {
class Graph;
}

namespace Ptv::MVXDataControl {
class CompGraphController;
}

namespace Zel::ModuleDataControl {

/// The plug-in description of a compositing graph of a loaded package, so
/// that the graph can stand as a node ("mvxinstance") of a module graph. Its
/// inputs are the four common parameters of every instance, the graph's base
/// parameters, its input parameters and its entry inputs, in that order; its
/// outputs are the graph's outputs. It keeps itself current: a change of the
/// graph's input lists, parameters or outputs rebuilds the table concerned,
/// and a change inside one input or output replaces that entry in place.
/// Its identifier is the graph URL.
class MVXPluginDesc : public Ptv::Module::PluginDesc
{
public:
    using GraphBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>;

    /// The graph must be alive.
    MVXPluginDesc(std::string identifier, GraphBox graph);
    ~MVXPluginDesc() override;

    /// A new description of the live compositing graph the URL names; null
    /// when it names none or the graph is not in the live data tree.
    static std::shared_ptr<MVXPluginDesc> create(const std::string& url);

    /// The controller of the described graph while it is alive, else null.
    Ptv::MVXDataControl::CompGraphController* graphController() const;
    const GraphBox& getGraph() const { return m_graph; }

    /// Rebuilds the inputs and their watches, then emits `inputsChanged`.
    /// Nothing while the graph is not alive.
    void updateInputs();
    /// Rebuilds the outputs and their watches, then emits `outputsChanged`.
    /// Nothing while the graph is not alive.
    void updateOutputs();
    /// Puts the entry in place of the input named `oldName` and emits
    /// `inputRenamed` (old name, entry's name); nothing when no input has
    /// that name or the entry's name is another input's.
    void replaceInput(const std::string& oldName, std::shared_ptr<Ptv::Module::PropertyDesc> entry);
    /// As `replaceInput`, for the outputs and `outputRenamed`.
    void replaceOutput(const std::string& oldName, std::shared_ptr<Ptv::Module::PropertyDesc> entry);

private:
    /// `updateInputs` without the base parameter at the position (one that
    /// is about to go).
    void rebuildInputs(std::optional<unsigned int> leavingBaseParameter);

    GraphBox m_graph;
    std::vector<boost::signals2::scoped_connection> m_graphConnections;
    std::vector<boost::signals2::scoped_connection> m_inputConnections;
    std::vector<boost::signals2::scoped_connection> m_outputConnections;
};

} // namespace Zel::ModuleDataControl
