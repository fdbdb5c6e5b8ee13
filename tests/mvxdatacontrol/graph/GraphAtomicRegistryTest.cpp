#include <gtest/gtest.h>

#include <memory>

#include "mvxdatacontrol/graph/GraphAtomicProvider.h"
#include "mvxdatacontrol/graph/GraphAtomicRegistry.h"

using namespace Ptv::MVXDataControl;

namespace {

/// A provider that knows no URL and counts how often it is asked.
class CountingProvider : public GraphAtomicProvider
{
public:
    explicit CountingProvider(int* asked) : m_asked(asked) {}

    std::shared_ptr<GraphAtomic> createAtomic(const QString&) const override
    {
        ++*m_asked;
        return nullptr;
    }
    QList<std::shared_ptr<GraphAtomic>> getAtomics() const override
    {
        ++*m_asked;
        return {};
    }

private:
    int* m_asked;
};

/// A provider that, once armed, adds providers to the registry from inside
/// its call (counting into the counter at hand): enough of them that the
/// registry's own list is moved.
class AddingProvider : public GraphAtomicProvider
{
public:
    AddingProvider(bool* armed, int** addedAsked) : m_armed(armed), m_addedAsked(addedAsked) {}

    std::shared_ptr<GraphAtomic> createAtomic(const QString&) const override
    {
        addMore();
        return nullptr;
    }
    QList<std::shared_ptr<GraphAtomic>> getAtomics() const override
    {
        addMore();
        return {};
    }

private:
    void addMore() const
    {
        if (!*m_armed)
            return;
        *m_armed = false;
        for (int i = 0; i < 64; ++i)
            GraphAtomicRegistry::instance().addProvider(std::make_unique<CountingProvider>(*m_addedAsked));
    }

    bool* m_armed;
    int** m_addedAsked;
};

} // namespace

// A provider that adds providers from inside a call of the registry does
// not break the walk under way: the providers after it are still asked,
// once, and the added ones only from the next call on.
TEST(GraphAtomicRegistryTest, AProviderAddedFromInsideACallIsAskedFromTheNextCallOn)
{
    static bool armed = false;
    static int followerAsked = 0;
    // The providers stay for the process: what they count is static, a
    // counter for those each call adds.
    static int addedAskedOf[2] = {};
    static int* addedAsked = nullptr;
    GraphAtomicRegistry& registry = GraphAtomicRegistry::instance();
    registry.addProvider(std::make_unique<AddingProvider>(&armed, &addedAsked));
    registry.addProvider(std::make_unique<CountingProvider>(&followerAsked));

    const struct
    {
        const char* call;
        void (*run)(const GraphAtomicRegistry&);
    } calls[] = {
        {"createAtomic",
         [](const GraphAtomicRegistry& r) { EXPECT_EQ(r.createAtomic(QStringLiteral("graphatomic://registry-test/none")), nullptr); }},
        {"getAtomics", [](const GraphAtomicRegistry& r) { r.getAtomics(); }},
    };
    int row = 0;
    for (const auto& call : calls) {
        SCOPED_TRACE(call.call);
        addedAsked = &addedAskedOf[row++];
        armed = true;
        followerAsked = 0;
        call.run(registry);
        EXPECT_FALSE(armed);
        EXPECT_EQ(followerAsked, 1);
        EXPECT_EQ(*addedAsked, 0);
        followerAsked = 0;
        call.run(registry);
        EXPECT_EQ(followerAsked, 1);
        EXPECT_EQ(*addedAsked, 64);
    }
}
