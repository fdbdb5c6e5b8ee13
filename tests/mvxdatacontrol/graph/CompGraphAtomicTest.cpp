#include <gtest/gtest.h>

#include <memory>

#include "mvxdata/desc/Filter.h"
#include "mvxdatacontrol/graph/CompGraphAtomic.h"
#include "mvxdatacontrol/graph/CompGraphAtomicProvider.h"
#include "mvxdatacontrol/graph/GraphAtomicRegistry.h"

using namespace Ptv::MVXDataControl;

TEST(CompGraphAtomicTest, InterfaceAtomics)
{
    const struct
    {
        int kind;
        const char* url;
        const char* label;
        QColor color;
    } cases[] = {
        {CompGraphAtomic::InputGrayscale, "graphatomic://compnode_inputgrayscale", "Input Grayscale", {163, 161, 178}},
        {CompGraphAtomic::InputColor, "graphatomic://compnode_inputcolor", "Input Color", {163, 161, 178}},
        {CompGraphAtomic::InputNumeric, "graphatomic://compnode_inputnumeric", "Input Value", {163, 161, 178}},
        {CompGraphAtomic::Output, "graphatomic://compnode_output", "Output", {132, 130, 153}},
    };
    for (const auto& c : cases) {
        const CompGraphAtomic atomic(c.kind);
        EXPECT_EQ(atomic.getUrl(), QString::fromLatin1(c.url));
        EXPECT_EQ(atomic.getLabel(), QString::fromLatin1(c.label));
        EXPECT_EQ(atomic.getColor(), c.color) << c.url;
        EXPECT_EQ(atomic.getColor().alpha(), 255);
        EXPECT_EQ(atomic.getDescription(), CompGraphAtomic::getDescription(c.kind));
        EXPECT_EQ(atomic.getCategory(), QStringLiteral("compnode"));
        EXPECT_FALSE(atomic.isPassthrough());
        EXPECT_EQ(CompGraphAtomic::kindFromPath(QString::fromLatin1(c.url).mid(14)), c.kind);
    }
    EXPECT_EQ(CompGraphAtomic::getDescription(2),
              QStringLiteral("Provides an entry point for an external color image into a graph."));
    EXPECT_EQ(CompGraphAtomic::getDescription(4),
              QStringLiteral("Provides an exit point for an image or raw value out of a graph. Images can be exported "
                             "as bitmaps."));
    EXPECT_TRUE(CompGraphAtomic::getDescription(0).isEmpty());
    EXPECT_TRUE(CompGraphAtomic::getDescription(5).isEmpty());
    EXPECT_EQ(CompGraphAtomic::kindFromPath(QStringLiteral("Compnode_output")), 0);

    const CompGraphAtomic unknown(7);
    EXPECT_EQ(unknown.getUrl(), QStringLiteral("graphatomic://"));
    EXPECT_TRUE(unknown.getLabel().isEmpty());
    EXPECT_FALSE(unknown.getColor().isValid());
    EXPECT_TRUE(unknown.getIcon().isNull());
}

TEST(CompGraphAtomicTest, FilterAtomics)
{
    const std::shared_ptr<GraphAtomic> conversion = CompGraphAtomic::createFilterAtomic(3);
    ASSERT_NE(conversion, nullptr);
    EXPECT_EQ(conversion->getUrl(), QStringLiteral("graphatomic://compnode?uid=3"));
    EXPECT_EQ(conversion->getLabel(), QStringLiteral("Grayscale Conversion"));
    EXPECT_FALSE(conversion->getDescription().isEmpty());
    EXPECT_EQ(conversion->getColor().alpha(), 255);
    EXPECT_EQ(CompGraphAtomic::createFilterAtomic(9999), nullptr);

    const QList<std::shared_ptr<GraphAtomic>> filters = CompGraphAtomic::getFilterAtomics();
    ASSERT_FALSE(filters.isEmpty());
    for (const auto& atomic : filters) {
        const auto* comp = dynamic_cast<const CompGraphAtomic*>(atomic.get());
        ASSERT_NE(comp, nullptr);
        const auto filter = CompGraphAtomic::getFilterDescription(comp->getFilterKind());
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->flags & 0x80000, 0) << filter->identifier; // hidden ones stay out
    }
}

TEST(CompGraphAtomicTest, ProviderListsAndCreatesByUrl)
{
    CompGraphAtomicProvider provider;
    const QList<std::shared_ptr<GraphAtomic>> atomics = provider.getAtomics();
    ASSERT_GE(atomics.size(), 4);
    const QStringList lastUrls{atomics[atomics.size() - 4]->getUrl(), atomics[atomics.size() - 3]->getUrl(),
                               atomics[atomics.size() - 2]->getUrl(), atomics[atomics.size() - 1]->getUrl()};
    EXPECT_EQ(lastUrls, (QStringList{QStringLiteral("graphatomic://compnode_inputcolor"),
                                     QStringLiteral("graphatomic://compnode_inputgrayscale"),
                                     QStringLiteral("graphatomic://compnode_inputnumeric"),
                                     QStringLiteral("graphatomic://compnode_output")}));

    const auto output = std::dynamic_pointer_cast<CompGraphAtomic>(
        provider.createAtomic(QStringLiteral("graphatomic://compnode_output?uid=7")));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->getKind(), CompGraphAtomic::Output);
    EXPECT_EQ(output->getFilterKind(), 0u);

    const auto dot = std::dynamic_pointer_cast<CompGraphAtomic>(
        provider.createAtomic(QStringLiteral("graphatomic://compnode?uid=26")));
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(dot->isPassthrough());
    EXPECT_EQ(dot->getFilterKind(), 26u);
    const auto noUid =
        std::dynamic_pointer_cast<CompGraphAtomic>(provider.createAtomic(QStringLiteral("graphatomic://compnode?uid=x")));
    ASSERT_NE(noUid, nullptr);
    EXPECT_EQ(noUid->getFilterKind(), 0u);

    EXPECT_EQ(provider.createAtomic(QStringLiteral("file://compnode")), nullptr);
    EXPECT_EQ(provider.createAtomic(QStringLiteral("graphatomic://compnode_other")), nullptr);

    GraphAtomicRegistry& registry = GraphAtomicRegistry::instance();
    EXPECT_EQ(registry.createAtomic(QStringLiteral("graphatomic://compnode_output")), nullptr);
    registry.addProvider(std::make_unique<CompGraphAtomicProvider>());
    EXPECT_NE(registry.createAtomic(QStringLiteral("graphatomic://compnode_output")), nullptr);
    EXPECT_EQ(registry.getAtomics().size(), atomics.size());
}
