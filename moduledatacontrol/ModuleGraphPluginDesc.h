#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/DataPointerBox.h"
#include "mdldata/content/MDLGraph.h"
#include "module/PluginDesc.h"

namespace Zel::ModuleDataControl {

/// The plug-in description of a module graph of a loaded package, so that
/// the graph can stand as a node of another module graph: one input per
/// graph input and one output per graph output, in the graph's order, as
/// the graph was when the description was made (keeping it current is the
/// job of `ModuleGraphPluginDescUpdater`). Its identifier is the graph URL.
class ModuleGraphPluginDesc : public Ptv::Module::PluginDesc
{
public:
    using GraphBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraph>;

    ModuleGraphPluginDesc(std::string identifier, GraphBox graph);
    ~ModuleGraphPluginDesc() override;

    /// A new description of the live graph the URL names; null when the URL
    /// names no module graph or the graph is not in the live data tree.
    static std::shared_ptr<ModuleGraphPluginDesc> create(const std::string& url);
    /// The node uid of the live graph's first output of the name; 0 when
    /// there is none.
    static std::uint32_t getOutputNodeUid(const std::string& url, const std::string& outputName);

    /// The described graph; null once it is destroyed.
    const GraphBox& getGraph() const { return m_graph; }

private:
    GraphBox m_graph;
};

} // namespace Zel::ModuleDataControl
