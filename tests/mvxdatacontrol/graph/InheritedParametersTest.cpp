// Compositing nodes and what they inherit from their context: the
// process-wide inherited-parameters cache hears of every invalidation of a
// node, and a node tells how each common parameter takes its value and
// whether it depends on the context it is used in.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <QObject>

#include "GraphServicesFixture.h"
#include "core/ComponentsTable.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/IGlobalInheritedParamsCache.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/params/ParameterController.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using Ptv::Core::ComponentsTable;

namespace {

/// Records the invalidations it is told about, and keeps a journal shared
/// with the test.
class RecordingInheritedParamsCache : public QObject, public IGlobalInheritedParamsCache
{
public:
    explicit RecordingInheritedParamsCache(std::vector<std::pair<const CompNode*, std::uint64_t>>& journal)
        : journal(journal)
    {
    }
    void invalidate(const Ptv::Data::DataPointerBox<CompNode>& node, const InvalidationContext& context) override
    {
        journal.emplace_back(node.get(), context.getId());
    }

    std::vector<std::pair<const CompNode*, std::uint64_t>>& journal;
};

/// Registers a recording cache in the component table for its life.
class RegisteredCache
{
public:
    explicit RegisteredCache(std::vector<std::pair<const CompNode*, std::uint64_t>>& journal)
        : cache(ComponentsTable::addComponent(new RecordingInheritedParamsCache(journal)))
    {
    }
    ~RegisteredCache() { release(); }
    RegisteredCache(const RegisteredCache&) = delete;
    RegisteredCache& operator=(const RegisteredCache&) = delete;

    /// Unregisters the cache and lets it go.
    void release()
    {
        if (!cache)
            return;
        ComponentsTable::removeComponent(ComponentsTable::instance(), qSharedPointerCast<QObject>(cache));
        cache.reset();
    }

    QSharedPointer<RecordingInheritedParamsCache> cache;
};

class InheritedParametersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        graph = pkg.addGraph();
        controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
        ASSERT_NE(controller, nullptr);
    }

    /// The common parameters every compositing node carries.
    static const std::vector<Ptv::MVXData::Desc::Parameter*>& commonParameters()
    {
        return DataDescAccessor::instance()->getCommonParameters()->parameters;
    }
    /// Stores the method on each of the node's common parameters.
    static void setAllCommon(CompNodeController* node, InheritanceMethod method)
    {
        for (const Ptv::MVXData::Desc::Parameter* description : commonParameters()) {
            ParameterController* parameter = node->getParameterController(description->identifier);
            ASSERT_NE(parameter, nullptr) << description->identifier;
            ASSERT_TRUE(parameter->setFunctionParameterRelativeTo(method)) << description->identifier;
        }
    }

    GraphServicesFixture::Package pkg;
    Graph* graph = nullptr;
    CompGraphController* controller = nullptr;
};

} // namespace

TEST_F(InheritedParametersTest, TheRegisteredCacheHearsOfEveryInvalidationBeforeTheNodesSignal)
{
    std::vector<std::pair<const CompNode*, std::uint64_t>> journal;
    // A node made before the cache was registered never tells it.
    CompFilterNodeController* before = controller->addFilterNode(Ptv::MVXData::Desc::FILTER_UNIFORM);
    ASSERT_NE(before, nullptr);
    RegisteredCache registered(journal);
    CompFilterNodeController* node = controller->addFilterNode(Ptv::MVXData::Desc::FILTER_UNIFORM);
    ASSERT_NE(node, nullptr);
    journal.clear();

    std::vector<std::size_t> seenAtSignal;
    std::vector<std::uint64_t> passes;
    node->invalidated.connect([&](const InvalidationContext& context) {
        seenAtSignal.push_back(journal.size());
        passes.push_back(context.getId());
    });
    before->invalidate();
    EXPECT_TRUE(journal.empty());
    node->invalidate();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal.front().first, node->getCompNodeData());
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(journal.front().second, passes.front());
    EXPECT_EQ(seenAtSignal, std::vector<std::size_t>{1});

    // Once the table let the cache go, the node stops telling it and still
    // announces its passes.
    registered.release();
    node->invalidate();
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(passes.size(), 2u);
}

TEST_F(InheritedParametersTest, ACommonParameterTakesItsStoredMethodOrItsDescriptionsDefault)
{
    CompFilterNodeController* node = controller->addFilterNode(Ptv::MVXData::Desc::FILTER_UNIFORM);
    ASSERT_NE(node, nullptr);
    ASSERT_FALSE(commonParameters().empty());
    for (const Ptv::MVXData::Desc::Parameter* description : commonParameters()) {
        SCOPED_TRACE(description->identifier);
        ASSERT_TRUE(description->flags & Ptv::MVXData::Desc::INHERITABLE);
        EXPECT_EQ(node->getCommonParameterInheritance(*description, false), InheritanceRelativeToParent);
        EXPECT_EQ(node->getCommonParameterInheritance(*description, true), InheritanceRelativeToInput);
    }

    // A stored method wins over the default, whatever the default.
    const Ptv::MVXData::Desc::Parameter& size = *DataDescAccessor::instance()->getCommonParameters()->getParameter(
        "outputsize");
    ASSERT_TRUE(node->getParameterController("outputsize")->setFunctionParameterRelativeTo(InheritanceAbsolute));
    EXPECT_EQ(node->getCommonParameterInheritance(size, false), InheritanceAbsolute);
    EXPECT_EQ(node->getCommonParameterInheritance(size, true), InheritanceAbsolute);
    ASSERT_TRUE(node->getParameterController("outputsize")->setFunctionParameterRelativeTo(InheritanceRelativeToParent));
    EXPECT_EQ(node->getCommonParameterInheritance(size, true), InheritanceRelativeToParent);

    // A description that cannot be inherited is absolute unless stored.
    const Ptv::MVXData::Desc::Parameter& format =
        *DataDescAccessor::instance()->getCommonParameters()->getParameter("format");
    const Ptv::MVXData::Desc::Parameter fixed(format.identifier, format.type, 0, format.label, format.description);
    EXPECT_EQ(node->getCommonParameterInheritance(fixed, true), InheritanceAbsolute);
}

TEST_F(InheritedParametersTest, WhatDependsOnTheParentContext)
{
    // Without a primary input a filter inherits from its parent by default.
    CompFilterNodeController* uniform = controller->addFilterNode(Ptv::MVXData::Desc::FILTER_UNIFORM);
    ASSERT_NE(uniform, nullptr);
    EXPECT_TRUE(uniform->dependsOnParentContext());
    setAllCommon(uniform, InheritanceAbsolute);
    EXPECT_FALSE(uniform->dependsOnParentContext());

    // With one, from that input: only a parameter stored as inherited from
    // the parent makes it depend on the context.
    CompFilterNodeController* blend = controller->addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND);
    ASSERT_NE(blend, nullptr);
    ASSERT_NE(blend->getPrimaryInputConnector(), nullptr);
    EXPECT_FALSE(blend->dependsOnParentContext());
    ASSERT_TRUE(blend->getParameterController("tiling")->setFunctionParameterRelativeTo(InheritanceRelativeToParent));
    EXPECT_TRUE(blend->dependsOnParentContext());

    // An input node inherits from the parent; an output node always
    // depends on the context.
    CompInputNodeController* input = controller->addInputNode(QStringLiteral("in"), 1u);
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->dependsOnParentContext());
    setAllCommon(input, InheritanceAbsolute);
    EXPECT_FALSE(input->dependsOnParentContext());
    CompOutputNodeController* output = controller->addOutputNode(QStringLiteral("out"), 1u);
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->dependsOnParentContext());
}
