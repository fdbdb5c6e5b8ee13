// A registered package holding one compositing graph read from package
// text, with the services its controllers work with, and a text form of a
// controller tree for comparisons.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../PackagesListFixture.h"
#include "ControllerTreeText.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/graph/CompGraphController.h"

namespace GraphTest {

using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXDataControl::CompGraphController;

/// Content of the package "stack" (the children of its <content>): one graph "Stack": entry input "img" (uid 30, colour)
/// and value input "amount" (uid 31); outputs "out" (40) and "mask" (41)
/// with root outputs; nodes in this order: input node 52 (output 62),
/// blend 50 (output 60; destination fed by 52), Dot 54 (fed by 50), output
/// node 53 (out, fed by 54), output node 55 (mask, unfed); preset "Soft";
/// two GUI objects pinned to node 50 and one to nothing.
extern const char* const stackContent;

/// Package text around content elements (the children of <content>): the
/// identifier, then the `extraHeader` elements (a <desc>, ...), versions
/// that load() makes current, no dependencies.
std::string packageAround(const char* identifier, const char* content, const char* extraHeader = "");

class GraphFixture : public testing::Test
{
public:
    /// Reads the package text, registers it and finds its first graph.
    void load(const std::string& text = packageAround("stack", stackContent));
    CompGraphController* controller() const;
    CompNode* node(std::uint32_t uid) const;
    Ptv::MVXDataControl::NodeController* nodeController(std::uint32_t uid) const;
    /// Undoes or redoes the last command; false when there was none.
    bool undo() { return services.undoLast(); }
    bool redo() { return services.redoLast(); }
    /// The graph written as XML text.
    QString graphXml() const;
    /// Adds to the package a graph "Other" with an image input and an
    /// output (three commands).
    Graph* addSecondGraph();
    /// Destroys the graph's controller and builds it again from the data.
    CompGraphController* rebuild();
    /// Checks the live controller tree against one rebuilt from the data
    /// (which then replaces it).
    void expectInStepWithData();
    /// What a view of the graph does when it closes: removes and deletes
    /// the graph's controller listener, and with it the controller.
    void closeView();
    /// Runs the change as one undoable edit with the undo text.
    void edit(const std::function<void(Ptv::Data::ModificationContext&)>& change,
              const QString& name = QStringLiteral("Edit"));

    PackagesListFixture::Services services;
    Ptv::MVXData::Content::Package* package = nullptr;
    Graph* graph = nullptr;
};

} // namespace GraphTest
