#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class CompNode;
class ParamInput;
class Preset;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class CompGraphController;
class CompInputNodeController;
class CompOutputNodeController;
class PresetController;
class TweakInputController;

/// The items of one compositing graph that edits name one by one, by
/// identifier or label: its output nodes, input nodes, value inputs and
/// presets, each kind read once, when it is first asked for. For a caller
/// that looks many items up while it adds none of the kind and renames
/// none: items removed meanwhile, by the caller or anybody else, are passed
/// over (each answer is checked against the graph), so that a loop that
/// removes what it finds takes no walk of the graph per item. It answers
/// as the graph's own finds would: `findOutputNodeController`,
/// `findInputNodeController`, the inputs controller's
/// `findInputByIdentifierText` and `findPresetByLabel` (the last preset of
/// the label).
class GraphItemIndex
{
public:
    explicit GraphItemIndex(const CompGraphController& graph);
    GraphItemIndex(const GraphItemIndex&) = delete;
    GraphItemIndex& operator=(const GraphItemIndex&) = delete;

    CompOutputNodeController* findOutputNode(const QString& identifier);
    CompInputNodeController* findInputNode(const QString& identifier);
    TweakInputController* findValueInput(const QString& identifier);
    PresetController* findPreset(const QString& label);

private:
    using NodeBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>;
    /// The nodes of one identifier, in node order, from `first` on (those
    /// before it left the graph).
    struct Nodes
    {
        std::vector<NodeBox> nodes;
        std::size_t first = 0;
    };
    using InputBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ParamInput>;
    struct Inputs
    {
        std::vector<InputBox> inputs;
        std::size_t first = 0;
    };
    using PresetBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Preset>;

    void readNodes();
    /// The first node of the entry still in the graph whose controller
    /// `accepts` (the entries before it are dropped); null when none is.
    template <typename Controller, typename Accepts>
    Controller* firstNode(Nodes& entry, const Accepts& accepts);

    const CompGraphController& m_graph;
    bool m_nodesRead = false;
    QHash<QString, Nodes> m_outputNodes;
    QHash<QString, Nodes> m_inputNodes;
    std::optional<QHash<QString, Inputs>> m_valueInputs;
    std::optional<QHash<QString, std::vector<PresetBox>>> m_presets;
};

} // namespace Ptv::MVXDataControl
