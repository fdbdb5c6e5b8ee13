// A module graph beside a compositing graph of another loaded package, for
// the module graph nodes that instance the compositing graph.
#pragma once

#include <cstdint>
#include <string>

#include "ModuleGraphFixture.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/graph/CompGraphController.h"

namespace ModuleGraphFixture {

/// Besides "lib" with the module graph "shader": the package "comp"
/// (comp.mvx) with the compositing graph "Comp" (uid 20, description "A
/// compositing graph"): the entry input "A" (uid 30, colour, connectable),
/// the float input "B" (uid 31, default 0.5, label "Bee") and the integer
/// input "C" (uid 32, default 3); the outputs "out" (uid 40) and "mask" (uid
/// 41).
class MVXInstanceTest : public ModuleGraphTest
{
protected:
    MVXInstanceTest();

    Ptv::MVXDataControl::CompGraphController* compController() const;
    /// The object URL of "Comp".
    std::string compUrl() const;
    /// Appends a node with an MDL instance implementation of the path (and
    /// no operands) to the module graph without history.
    Zel::MDLData::Content::MDLGraphNode* addInstanceNode(std::uint32_t uid, const std::string& path);
    /// The same with a compositing graph instance implementation.
    Zel::MDLData::Content::MDLGraphNode* addMVXInstanceNode(std::uint32_t uid, const std::string& path);
    /// The graph's input of the identifier, or null.
    Ptv::MVXData::Content::ParamInput* compInput(const std::string& identifier) const;

    Ptv::MVXData::Content::Package* compPackage = nullptr;
    Ptv::MVXData::Content::Graph* comp = nullptr;
};

} // namespace ModuleGraphFixture
