// Three packages for the compositing node controllers: "lib" (uid 500)
// with the graph "Source" that "main" instances, "later" (uid 600, loaded
// only when a test asks) with the graph a ghost instance of "main" names,
// and "main" with one node of each kind the tests look at.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "../PackagesListFixture.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/graph/CompGraphController.h"

namespace CompositingTest {

using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXDataControl::CompGraphController;

/// Node uids of "Main": 1 uniform colour, 2 distance, 3 curve (exposed), 4
/// instance of lib's "Source" (bridgings out 41, alpha 42, gone 43), 5
/// ghost instance of later's "Later" (bridging result 51, its input "img"
/// fed by 1), 6 output node of "final" (70), 7 blend whose "opacitymult"
/// reads "$physicalsize", 8 blend whose "opacitymult" reads the graph
/// input "amount", 9 levels.
class CompositingFixture : public testing::Test
{
public:
    void SetUp() override;

    /// Reads and registers a package under the uid; answers it.
    Ptv::MVXData::Content::Package* load(const char* text, const QString& name, std::uint32_t uid);
    /// Loads "later".
    void loadLater();
    static Graph* firstGraph(Ptv::MVXData::Content::Package* package);
    CompGraphController* controller(Graph* graph = nullptr) const;
    Ptv::MVXDataControl::NodeController* node(std::uint32_t uid) const;
    CompNode* nodeData(std::uint32_t uid) const;
    QString graphXml(Graph* graph = nullptr) const;

    PackagesListFixture::Services services;
    Ptv::MVXData::Content::Package* lib = nullptr;
    Ptv::MVXData::Content::Package* main = nullptr;
    Graph* source = nullptr;
    Graph* graph = nullptr;
};

extern const char* const compositingLibText;
extern const char* const compositingLaterText;
extern const char* const compositingMainText;

} // namespace CompositingTest
