// The shared objects of the stand-in layers read on four threads at once as
// the first thing done with them once made: tokens (whose registry every
// thread shares), notices sent from several threads, and the process-wide
// registries of schemas and shader nodes. Every thread must find what one
// thread finds alone. scripts/check-first-use-reads.sh holds the table to
// the headers (the renderer SDK stand-in's rows are in tests/iray).
#include "platform/usd/SdrRegistry.h"
#include "platform/usd/TfNotice.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/TfWeakBase.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdSchemaRegistry.h"
#include "support/FirstUseReads.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Ptv::Usd;
using Ptv::Usd::Detail::SchemaRegistry;
using TestSupport::FirstUseRead;
using TestSupport::onFresh;

namespace {

std::string flag(bool value)
{
    return value ? "1" : "0";
}

/// A token of a text no other test makes, made afresh for each round: the
/// first one made of its text enters the registry.
std::shared_ptr<TfToken> freshToken()
{
    static std::atomic<int> made{0};
    return std::make_shared<TfToken>("first_use_token_" + std::to_string(made++));
}

struct CountedNotice : TfNotice
{
};

struct CountingListener : TfWeakBase
{
    std::atomic<int> calls{0};
    void onNotice(const CountedNotice&) { ++calls; }
};

/// A listener registered for the notices, and its key.
struct Listening
{
    Listening() : key(TfNotice::Register(TfWeakPtr<CountingListener>(&listener), &CountingListener::onNotice)) {}
    ~Listening() { TfNotice::Revoke(key); }
    CountingListener listener;
    TfNotice::Key key;
};

std::shared_ptr<int> registries()
{
    return std::make_shared<int>(0);
}

std::vector<FirstUseRead> rows()
{
    return {
        // Each thread makes the token of the same text as well, which the
        // registry must answer with the one entry.
        onFresh("TfToken::GetString", freshToken,
                [](const TfToken& t) { return flag(TfToken(t.GetString()) == t) + t.GetString().substr(0, 16); }),
        onFresh("TfToken::GetText", freshToken, [](const TfToken& t) { return std::string(t.GetText()).substr(0, 16); }),
        onFresh("TfToken::IsEmpty", freshToken, [](const TfToken& t) { return flag(t.IsEmpty()); }),
        onFresh("TfToken::Hash", freshToken, [](const TfToken& t) { return flag(TfToken(t.GetString()).Hash() == t.Hash()); }),
        onFresh("TfToken::size", freshToken, [](const TfToken& t) { return flag(t.size() > 16); }),
        // Notices are sent on the sending thread: each send reaches the
        // listener once.
        onFresh("TfNotice::Send", std::make_shared<Listening>,
                [](Listening&) {
                    std::size_t reached = 0;
                    for (int i = 0; i < 10; ++i)
                        reached += CountedNotice().Send();
                    return std::to_string(reached);
                }),
        onFresh("TfNotice::Key::IsValid", std::make_shared<Listening>, [](const Listening& l) { return flag(l.key.IsValid()); }),
        onFresh("SchemaRegistry::isKnown", registries,
                [](int) { return flag(SchemaRegistry::instance().isKnown(TfToken("Mesh"))); }),
        onFresh("SchemaRegistry::isA", registries,
                [](int) { return flag(SchemaRegistry::instance().isA(TfToken("Mesh"), TfToken("Gprim"))); }),
        onFresh("SchemaRegistry::properties", registries,
                [](int) { return std::to_string(SchemaRegistry::instance().properties(TfToken("Mesh")).size()); }),
        onFresh("SchemaRegistry::findProperty", registries,
                [](int) {
                    const auto* found = SchemaRegistry::instance().findProperty(TfToken("Mesh"), TfToken("points"));
                    return found ? found->name.GetString() : std::string("-");
                }),
        onFresh("NdrRegistry::GetNodeIdentifiers", registries,
                [](int) { return std::to_string(SdrRegistry::GetInstance().GetNodeIdentifiers().size()); }),
    };
}

class PlatformFirstUseReads : public ::testing::TestWithParam<FirstUseRead>
{
};

} // namespace

TEST_P(PlatformFirstUseReads, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    TestSupport::expectFirstReadsAgree(GetParam());
}

INSTANTIATE_TEST_SUITE_P(PlatformLayer, PlatformFirstUseReads, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<FirstUseRead>& info) {
                             return TestSupport::tableCaseName(info.param.operation);
                         });
