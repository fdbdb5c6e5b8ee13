/*
 * Checks the predicates that tell whether an identifier is already used in one list of a graph.
 * One output and one parameter input are added to a graph, and each predicate is built over its
 * own list, so a name in the other list does not count. Matching is exact, including case.
 */
#include <gtest/gtest.h>

#include "mvxdata/content/Graph.h"
#include "mvxdata/content/IdentifierTaken.h"

using namespace Ptv::MVXData;

TEST(IdentifierTaken, ExactMatchOverOneListOfTheGraph)
{
    Ptv::MVXData::Content::Graph graph;
    auto* output = new Ptv::MVXData::Content::GraphOutput();
    output->identifier.setValueNoHistory("basecolor");
    graph.graphOutputs.pushBackNoHistory(output);
    auto* input = new Ptv::MVXData::Content::ParamInput();
    // The UTF-8 bytes of é; the lookup below passes the same letter as UTF-16, so the comparison
    // has to bridge the encodings.
    input->identifier.setValueNoHistory("r\xc3\xa9glage");
    graph.paramInputs.pushBackNoHistory(input);

    const GraphOutputIdentifierTaken outputTaken(graph.graphOutputs);
    const GraphInputIdentifierTaken inputTaken(graph.paramInputs);
    EXPECT_TRUE(outputTaken(QStringLiteral("basecolor")));
    EXPECT_FALSE(outputTaken(QStringLiteral("Basecolor")));
    EXPECT_FALSE(outputTaken(QStringLiteral("basecolor_1")));
    EXPECT_FALSE(outputTaken(QStringLiteral("r\u00e9glage")));
    EXPECT_TRUE(inputTaken(QStringLiteral("r\u00e9glage")));
    EXPECT_FALSE(inputTaken(QStringLiteral("basecolor")));

    Ptv::MVXData::Content::Graph empty;
    // A null QString over an empty list must simply be free.
    EXPECT_FALSE(GraphOutputIdentifierTaken(empty.graphOutputs)(QString()));
}
