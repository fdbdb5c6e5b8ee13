// The shared objects of the stand-in layers read on four threads at once as
// the first thing done with them once made: tokens (whose registry every
// thread shares), notices sent from several threads, and the process-wide
// registries of schemas and shader nodes. Every thread must find what one
// thread finds alone. scripts/check-first-use-reads.sh holds the table to
// the headers (the renderer SDK stand-in's rows are in tests/iray).
#include "platform/usd/ArResolver.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/SdrRegistry.h"
#include "platform/usd/TfNotice.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/TfWeakBase.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/TokenSetAccess.h"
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

// The reads give their results as text, so a yes or no is turned into one here and can be joined
// to other text.
std::string flag(bool value)
{
    return value ? "1" : "0";
}

/// A token of a text no other test makes, made afresh for each round: the
/// first one made of its text enters the registry.
std::shared_ptr<TfToken> freshToken()
{
    // Atomic, so that two calls at once still get different numbers and no text is made twice. The
    // part before the number has 16 characters, which is why the rows cut the text at 16 and
    // expect a size above 16.
    static std::atomic<int> made{0};
    return std::make_shared<TfToken>("first_use_token_" + std::to_string(made++));
}

// A notice type of its own, so that the number of listeners a send reaches is not raised by
// listeners registered for other types derived from TfNotice.
struct CountedNotice : TfNotice
{
};

struct CountingListener : TfWeakBase
{
    // Atomic because a notice is delivered on the thread that sends it, so several threads may be
    // in onNotice at once.
    std::atomic<int> calls{0};
    void onNotice(const CountedNotice&) { ++calls; }
};

/// A listener registered for the notices, and its key.
struct Listening
{
    // The registration holds a weak pointer to the listener inside this object and lasts as long
    // as the object: the destructor revokes the key in its body, before the listener itself is
    // destroyed. The rows build the object in place with make_shared, so the address that was
    // registered stays the listener's address.
    Listening() : key(TfNotice::Register(TfWeakPtr<CountingListener>(&listener), &CountingListener::onNotice)) {}
    ~Listening() { TfNotice::Revoke(key); }
    // Must stay declared before the key. Members are initialised in the order of declaration, and
    // the key's initialiser registers the listener, which has to be constructed by then.
    CountingListener listener;
    TfNotice::Key key;
};

// Stands in as the object for reads of process-wide state, which ignore the number they are given.
// A new holder does not bring a new registry: nothing here resets one, so what an earlier row or
// round has built is still there for the next.
std::shared_ptr<int> registries()
{
    return std::make_shared<int>(0);
}

/// A path of texts no other test makes, made afresh for each round: its
/// elements enter the registries of tokens and path nodes first here.
std::shared_ptr<SdfPath> freshPath()
{
    static std::atomic<int> made{0};
    // One number serves all three elements, for example "/first_use_7/child_7.prop_7": a root
    // prim, its child and a property of the child. The reads count on this shape, with three
    // elements for the path and two for its prim path.
    const std::string n = std::to_string(made++);
    return std::make_shared<SdfPath>("/first_use_" + n + "/child_" + n + ".prop_" + n);
}

/// The reads of a path, each on a fresh path.
std::vector<FirstUseRead> pathRows()
{
    using P = const SdfPath&;
    // Made once and shared by all rounds, unlike the paths under test. The lambdas capture them by
    // value because the rows are run after this function has returned.
    const SdfPath prim("/first_use_anchor");
    const TfToken name("first_use_name");
    // Each result must be the same for every fresh path, so the number is left out of it.
    // "/first_use_" has 11 characters, "prop_" 5, and ".prop_" and "child_" 6, hence the lengths
    // of the cuts. Other reads give a count or compare within the one path: appending "a/b" to the
    // prim path gives 4 elements, and replacing the prefix "/first_use_7" by the anchor leaves 3.
    const std::vector<std::pair<std::string, std::function<std::string(P)>>> reads = {
        {"SdfPath::IsEmpty", [](P p) { return flag(p.IsEmpty()); }},
        {"SdfPath::IsAbsolutePath", [](P p) { return flag(p.IsAbsolutePath()); }},
        {"SdfPath::IsAbsoluteRootPath", [](P p) { return flag(p.IsAbsoluteRootPath()); }},
        {"SdfPath::IsAbsoluteRootOrPrimPath", [](P p) { return flag(p.IsAbsoluteRootOrPrimPath()); }},
        {"SdfPath::IsPrimPath", [](P p) { return flag(p.IsPrimPath()); }},
        {"SdfPath::IsRootPrimPath", [](P p) { return flag(p.GetPrimPath().GetParentPath().IsRootPrimPath()); }},
        {"SdfPath::IsPropertyPath", [](P p) { return flag(p.IsPropertyPath()); }},
        {"SdfPath::IsPrimPropertyPath", [](P p) { return flag(p.IsPrimPropertyPath()); }},
        {"SdfPath::GetString", [](P p) { return p.GetString().substr(0, 11); }},
        {"SdfPath::GetAsString", [](P p) { return p.GetAsString().substr(0, 11); }},
        {"SdfPath::GetText", [](P p) { return std::string(p.GetText()).substr(0, 11); }},
        {"SdfPath::GetAsToken", [](P p) { return flag(p.GetAsToken() == TfToken(p.GetString())); }},
        {"SdfPath::GetName", [](P p) { return p.GetName().substr(0, 5); }},
        {"SdfPath::GetNameToken", [](P p) { return p.GetNameToken().GetString().substr(0, 5); }},
        {"SdfPath::GetElementString", [](P p) { return p.GetElementString().substr(0, 6); }},
        {"SdfPath::GetPathElementCount", [](P p) { return std::to_string(p.GetPathElementCount()); }},
        {"SdfPath::GetParentPath", [](P p) { return flag(p.GetParentPath().IsPrimPath()); }},
        {"SdfPath::GetPrimPath", [](P p) { return std::to_string(p.GetPrimPath().GetPathElementCount()); }},
        {"SdfPath::GetAbsoluteRootOrPrimPath", [](P p) { return flag(p.GetAbsoluteRootOrPrimPath() == p.GetPrimPath()); }},
        {"SdfPath::GetPrefixes", [](P p) { return std::to_string(p.GetPrefixes().size()); }},
        {"SdfPath::HasPrefix", [](P p) { return flag(p.HasPrefix(p.GetPrimPath())) + flag(p.HasPrefix(SdfPath("/other"))); }},
        {"SdfPath::GetCommonPrefix",
         [](P p) { return flag(p.GetCommonPrefix(p.GetPrimPath().AppendChild(TfToken("x"))) == p.GetPrimPath()); }},
        {"SdfPath::AppendChild",
         [name](P p) { return p.GetPrimPath().AppendChild(name).GetString().substr(0, 11); }},
        {"SdfPath::AppendProperty", [name](P p) { return flag(p.GetPrimPath().AppendProperty(name).IsPropertyPath()); }},
        {"SdfPath::AppendElementString",
         [](P p) { return std::to_string(p.GetPrimPath().AppendElementString("e").GetPathElementCount()); }},
        {"SdfPath::AppendElementToken",
         [name](P p) { return std::to_string(p.GetPrimPath().AppendElementToken(name).GetPathElementCount()); }},
        {"SdfPath::AppendPath",
         [](P p) { return std::to_string(p.GetPrimPath().AppendPath(SdfPath("a/b")).GetPathElementCount()); }},
        {"SdfPath::ReplaceName", [name](P p) { return p.GetPrimPath().ReplaceName(name).GetName(); }},
        {"SdfPath::ReplacePrefix",
         [prim](P p) { return std::to_string(p.ReplacePrefix(p.GetPrimPath().GetParentPath(), prim).GetPathElementCount()); }},
        {"SdfPath::MakeRelativePath",
         [](P p) { return p.MakeRelativePath(p.GetPrimPath().GetParentPath()).GetString().substr(0, 6); }},
        {"SdfPath::MakeAbsolutePath",
         [prim](P p) { return flag(SdfPath("a/b").MakeAbsolutePath(p.GetPrimPath()).HasPrefix(p.GetPrimPath())); }},
        {"SdfPath::GetHash", [](P p) { return flag(SdfPath(p.GetString()).GetHash() == p.GetHash()); }},
        {"SdfPath::Hash::operator()", [](P p) { return flag(SdfPath::Hash()(p) == p.GetHash()); }},
    };
    std::vector<FirstUseRead> rows;
    for (const auto& [operation, read] : reads)
        rows.push_back(onFresh(operation, freshPath, read));
    return rows;
}

/// A set of tokens of the test's own: its first use builds it.
struct FirstUseTokenSet
{
    // Initialised with the set, so building the set is what makes this token. Both accessor rows
    // must read back this text.
    const TfToken name{"first_use_token_set_name"};
};
// A constant expression, so declaring the accessor runs no code at startup. The rows for -> and *
// share this one set, and whichever runs first finds it not yet built.
constexpr TokenSetAccess<FirstUseTokenSet> firstUseTokens{};

// Called when GoogleTest expands the parameters, before the first test runs. The registries must
// therefore be reached only inside the lambdas: a call made directly here would build one on a
// single thread, and no test would see its first use.
std::vector<FirstUseRead> rows()
{
    std::vector<FirstUseRead> all = pathRows();
    std::vector<FirstUseRead> others = {
        onFresh("TfToken::HashFunctor::operator()", freshToken,
                [](const TfToken& t) { return flag(TfToken::HashFunctor()(t) == TfToken(t.GetString()).Hash()); }),
        onFresh("TfNotice::Key::operator bool", std::make_shared<Listening>,
                [](const Listening& l) { return flag(static_cast<bool>(l.key)); }),
        onFresh("TokenSetAccess::operator->", registries,
                [](int) { return firstUseTokens->name.GetString(); }),
        onFresh("TokenSetAccess::operator*", registries,
                [](int) { return (*firstUseTokens).name.GetString(); }),
        onFresh("ArResolver::Resolve", registries,
                [](int) { return ArGetResolver().Resolve("first/use.usda").GetPathString(); }),
        onFresh("SdrRegistry::GetNodeIdentifiers", registries,
                [](int) { return std::to_string(SdrRegistry::GetInstance().GetNodeIdentifiers().size()); }),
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
                    // Counted per call rather than in the listener, so the sends of the other
                    // threads do not add to it. With one listener registered, ten sends give 10 on
                    // every thread. The parameter is not needed, since the notice finds the
                    // listener by its type.
                    std::size_t reached = 0;
                    for (int i = 0; i < 10; ++i)
                        reached += CountedNotice().Send();
                    return std::to_string(reached);
                }),
        onFresh("TfNotice::Send (from a sender)", std::make_shared<Listening>,
                [](Listening& l) {
                    // A listener for any sender hears the notices of each.
                    const TfWeakPtr<CountingListener> sender(&l.listener);
                    // The listener was registered without a sender and here serves as the sender
                    // as well, so the count is again 10.
                    std::size_t reached = 0;
                    for (int i = 0; i < 10; ++i)
                        reached += CountedNotice().Send(sender);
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
                    // A property that is not found comes back as null. It is turned into "-", so
                    // that a thread missing it gives a different text instead of reading through a
                    // null pointer.
                    const auto* found = SchemaRegistry::instance().findProperty(TfToken("Mesh"), TfToken("points"));
                    return found ? found->name.GetString() : std::string("-");
                }),
        onFresh("NdrRegistry::GetNodeIdentifiers", registries,
                [](int) { return std::to_string(SdrRegistry::GetInstance().GetNodeIdentifiers().size()); }),
    };
    // Taken by non-const reference so that the move really moves the row. The rows left in the
    // second list are not used afterwards.
    for (FirstUseRead& row : others)
        all.push_back(std::move(row));
    return all;
}

// Holds no state: what a test needs comes from its row, which makes its own objects.
class PlatformFirstUseReads : public ::testing::TestWithParam<FirstUseRead>
{
};

} // namespace

// Runs once for each row, so a failure names the operation whose first reads disagree.
TEST_P(PlatformFirstUseReads, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    TestSupport::expectFirstReadsAgree(GetParam());
}

INSTANTIATE_TEST_SUITE_P(PlatformLayer, PlatformFirstUseReads, ::testing::ValuesIn(TestSupport::firstUseTable(rows())),
                         [](const ::testing::TestParamInfo<FirstUseRead>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and wants each to be unique, while the operations contain
                             // colons, brackets and spaces. A new row therefore needs an operation
                             // text that still differs once made into a name, as the two rows for
                             // TfNotice::Send do by "(from a sender)".
                             return TestSupport::firstUseCaseName(info.param.operation);
                         });
