/*
 * Checks how the provider manager keeps its list and picks a provider for a URL. The providers
 * here accept URLs by prefix, count how often they are asked and remember the handlers they made,
 * so a test can tell from these records which provider answered and which was never reached. The
 * list is read back through the manager's own visit, and a hook inside a provider lets a test edit
 * the list while a call is walking it.
 */
#include "scene/SceneLoad/SceneHandler.h"
#include "scene/SceneLoad/SceneHandlerProvider.h"
#include "scene/SceneLoad/SceneHandlerProviderMgr.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using Ptv::SceneLoad::SceneHandler;
using Ptv::SceneLoad::SceneHandlerProvider;
using Ptv::SceneLoad::SceneHandlerProviderMgr;
using Ptv::SceneLoad::SceneLoaderMgr;

namespace {

/// A handler that loads nothing.
class InertSceneHandler : public SceneHandler
{
public:
    std::uint64_t computeContentHash() const override { return 0; }
    bool isValid() override { return true; }
    std::shared_ptr<Ptv::SceneGraph::Scene> loadScene(const Ptv::SceneGraph::Options&,
                                                      const QSharedPointer<SceneLoaderMgr>&,
                                                      const QSharedPointer<Ptv::Core::AbstractProgressManager>&) override
    {
        return {};
    }
};

/// Serves URLs with its prefix and counts the questions; `duringCall` runs
/// inside each question.
class PrefixProvider : public SceneHandlerProvider
{
public:
    explicit PrefixProvider(std::string prefix)
        : prefix(std::move(prefix))
    {
    }
    std::shared_ptr<SceneHandler> createSceneHandler(const std::string& url) override
    {
        // Counted before the prefix is looked at, so a refused URL counts as a question too.
        ++asked;
        // Runs ahead of the prefix test, so the hook takes effect even for a URL this provider
        // refuses.
        if (duringCall)
            duringCall();
        // A search limited to position 0 is a "starts with" test: "x:" accepts "x:1" but not
        // "ax:1".
        if (url.rfind(prefix, 0) != 0)
            return {};
        auto handler = std::make_shared<InertSceneHandler>();
        // Kept for comparing identity and counting only. The pointer owns nothing and dangles once
        // the caller drops the handler, so it must not be dereferenced.
        made.push_back(handler.get());
        return handler;
    }

    std::string prefix;
    int asked = 0;
    std::vector<SceneHandler*> made;
    std::function<void()> duringCall;
};

/// The prefixes of the listed providers, in order.
std::vector<std::string> listedPrefixes(SceneHandlerProviderMgr& manager)
{
    std::vector<std::string> prefixes;
    manager.forEachProvider([&](const std::shared_ptr<SceneHandlerProvider>& provider) {
        // The cast is unchecked: call this only on a manager whose providers are all
        // PrefixProvider objects.
        prefixes.push_back(static_cast<PrefixProvider&>(*provider).prefix);
        return true;
    });
    return prefixes;
}

} // namespace

TEST(SceneHandlerProviderMgr, ListEditsKeepOrderAndDuplicates)
{
    SceneHandlerProviderMgr manager({});
    auto a = std::make_shared<PrefixProvider>("a");
    auto b = std::make_shared<PrefixProvider>("b");
    // A null provider is not listed; the visit below would otherwise dereference it.
    manager.addProvider(nullptr);
    EXPECT_TRUE(listedPrefixes(manager).empty());
    manager.addProvider(a);
    manager.addProvider(b);
    manager.addProvider(a);
    EXPECT_EQ(listedPrefixes(manager), (std::vector<std::string>{"a", "b", "a"}));

    manager.removeProvider(a);
    EXPECT_EQ(listedPrefixes(manager), (std::vector<std::string>{"b", "a"})) << "only the first entry goes";
    manager.removeProvider(nullptr);
    // Entries are matched by object, not by prefix: this new provider also has the prefix "b", yet
    // the listed one stays.
    manager.removeProvider(std::make_shared<PrefixProvider>("b"));
    EXPECT_EQ(listedPrefixes(manager), (std::vector<std::string>{"b", "a"})) << "another object of the same kind is not listed";

    int calls = 0;
    // Returning false ends the visit, so only one of the two entries is seen.
    manager.forEachProvider([&](const std::shared_ptr<SceneHandlerProvider>&) {
        ++calls;
        return false;
    });
    EXPECT_EQ(calls, 1);
}

TEST(SceneHandlerProviderMgr, TheFirstServingProviderMakesTheHandler)
{
    SceneHandlerProviderMgr manager({});
    EXPECT_EQ(manager.createSceneHandler("x:1"), nullptr);
    auto first = std::make_shared<PrefixProvider>("x:");
    auto second = std::make_shared<PrefixProvider>("x:");
    auto other = std::make_shared<PrefixProvider>("y:");
    manager.addProvider(other);
    manager.addProvider(first);
    manager.addProvider(second);

    const std::shared_ptr<SceneHandler> handler = manager.createSceneHandler("x:1");
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(first->made, std::vector<SceneHandler*>{handler.get()});
    EXPECT_EQ(second->asked, 0);
    EXPECT_EQ(manager.createSceneHandler("z:1"), nullptr);
    // The provider listed first is asked for both "x:1" and "z:1". The last one is asked only for
    // "z:1", since "x:1" was served before its turn.
    EXPECT_EQ(other->asked, 2);
    EXPECT_EQ(second->asked, 1);
}

TEST(SceneHandlerProviderMgr, ProvidersMayEditTheListFromInsideACall)
{
    SceneHandlerProviderMgr manager({});
    auto editing = std::make_shared<PrefixProvider>("e:");
    auto late = std::make_shared<PrefixProvider>("e:");
    // Capturing by reference keeps the provider from holding a shared pointer to itself, which
    // would never be released.
    editing->duringCall = [&] {
        manager.addProvider(late);
        manager.removeProvider(editing);
    };
    manager.addProvider(editing);
    // No provider serves "q:1", so the walk goes to its end. By then the list has changed from
    // {editing} to {late}, and a walk over the live list could reach the new entry.
    EXPECT_EQ(manager.createSceneHandler("q:1"), nullptr);
    EXPECT_EQ(late->asked, 0) << "the call walks the list it started with";
    // Both providers have this prefix, so the text alone does not tell which one is left; the
    // handler recorded by `late` below does.
    EXPECT_EQ(listedPrefixes(manager), std::vector<std::string>{"e:"});
    EXPECT_NE(manager.createSceneHandler("e:1"), nullptr);
    EXPECT_EQ(late->made.size(), 1u);
}
