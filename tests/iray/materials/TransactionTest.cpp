/*
 * Exercises renderer transactions from outside: guards that commit or abort when they go out of
 * scope, access records read through a transaction, generated element names, and scopes pushed on
 * the context. The fixture's two helpers each open and end a transaction of their own, so what one
 * call wrote is judged by a later transaction. Baselines are read from the context and the control
 * object before a test acts, since setup may already have used transactions.
 */
#include "../RendererTestSupport.h"

#include "iray/materials/ElementAccess.h"
#include "iray/materials/ElementReadAccess.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Database.h"
#include "iray/scene/SceneOptions.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace Ptv::IRay;

namespace {

class TransactionTest : public RendererTest::RendererFixture
{
protected:
    /// Stores a new element of the type name in a counted guard; aborted
    /// when asked.
    void storeElement(const char* name, const char* typeName = "Options", bool abort = false)
    {
        // Declared before the element handle, so the handle is destroyed first and the guard ends
        // the transaction last. The commit has thus run by the time this helper returns.
        TransactionGuard guard(context());
        rsdk::Handle<rsdk::IInterface> element(guard->create(typeName));
        // A failed ASSERT leaves only this helper, which must return void for it; the calling test
        // goes on.
        ASSERT_TRUE(element);
        ASSERT_EQ(guard->store(element.get(), name), 0);
        if (abort)
            guard.abort();
    }
    bool visible(const char* name)
    {
        // Plain rather than counted, so a lookup neither raises the time stamp nor emits its
        // signal.
        TransactionGuard guard = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(guard->access(name)).isValid();
    }
};

} // namespace

TEST_F(TransactionTest, CountedGuardsRaiseTheTimeStampBeforeTheTransaction)
{
    const std::uint32_t start = context().getTransactionTimeStamp();
    const std::size_t created = control()->transactions_created();
    std::vector<std::pair<std::uint32_t, std::size_t>> announced;
    // Connected for this test only: stopping the renderer takes counted
    // transactions too.
    QObject receiver;
    // The lambda refers to the vector, which is declared before the receiver and so outlives it.
    // The connection ends with the receiver.
    QObject::connect(&context(), &Context::signalTransactionTimeStampChanged, &receiver, [&] {
        announced.emplace_back(context().getTransactionTimeStamp(), control()->transactions_created());
    });
    // The guard is the whole loop body, so each transaction ends before the next one starts.
    for (int i = 0; i < 3; ++i)
        TransactionGuard guard(context());
    EXPECT_EQ(context().getTransactionTimeStamp(), start + 3);
    ASSERT_EQ(announced.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // With a start of 7 and 4 transactions created, the records are (8, 4), (9, 5) and (10,
        // 6).
        EXPECT_EQ(announced[i].first, start + i + 1);
        EXPECT_EQ(announced[i].second, created + i); // announced before the transaction exists
    }
    // Compares totals, not differences: the transactions of the setup must have been committed
    // too.
    EXPECT_EQ(control()->transactions_committed(), control()->transactions_created());

    { TransactionGuard plain = TransactionGuard::plain(context()); }
    EXPECT_EQ(context().getTransactionTimeStamp(), start + 3);
    EXPECT_EQ(announced.size(), 3u);
}

TEST_F(TransactionTest, AbortedWritesStayInvisible)
{
    const std::size_t aborted = control()->transactions_aborted();
    storeElement("kept");
    storeElement("dropped", "Options", true);
    EXPECT_TRUE(visible("kept"));
    EXPECT_FALSE(visible("dropped"));
    // Exactly one more: storing the kept element must not count as an abort.
    EXPECT_EQ(control()->transactions_aborted(), aborted + 1);

    // An empty guard does nothing at its end.
    TransactionGuard empty(rsdk::Handle<rsdk::ITransaction>(), &context());
    EXPECT_FALSE(empty.isValid());
}

TEST_F(TransactionTest, RefusedCommitIsLogged)
{
    m_sink->clear();
    // Scripted before the element is stored, because the commit runs in the guard's destructor
    // inside the helper. The store itself still returns 0, so the refusal shows only in the log
    // and in the element that can't be found.
    control()->script_result("ITransaction::commit", -5);
    storeElement("refused");
    EXPECT_FALSE(visible("refused"));
    EXPECT_TRUE(m_sink->contains("Fail to commit the renderer transaction (error -5)", 1));
}

TEST_F(TransactionTest, AccessRecordsOfUnknownNames)
{
    TransactionGuard guard = TransactionGuard::plain(context());
    // An unknown name still gives a usable record. Its getters answer with neutral values: type 0,
    // empty strings, no parameters and index -1.
    ElementAccess access(guard.get(), "nothing", context().getMdlFactory(), false);
    EXPECT_EQ(access.getElementType(), 0);
    EXPECT_EQ(access.getDefinitionName(), "");
    EXPECT_EQ(access.getParameterCount(), 0u);
    EXPECT_EQ(access.getParameterName(0), "");
    EXPECT_EQ(access.getParameterIndex("x"), -1);
    EXPECT_FALSE(access.getParameterTypes());
    EXPECT_FALSE(access.getArguments());
    // A parameter that can't be looked up counts as enabled, not as disabled.
    EXPECT_TRUE(access.isParameterEnabled(0, context().getMdlEvaluator()));
    EXPECT_FALSE(access.edit());

    ElementReadAccess read(guard.get(), "nothing", context().getMdlFactory());
    EXPECT_EQ(read.getElementType(), 0);
    EXPECT_FALSE(read.getDefaults());
    EXPECT_EQ(read.getParameterCount(), 0u);
    EXPECT_EQ(read.getParameterName(0), "");
    EXPECT_FALSE(read.getParameterTypes());
}

TEST_F(TransactionTest, AccessRecordsOfOtherKinds)
{
    storeElement("texture_a", "Texture");
    TransactionGuard guard(context());
    ElementAccess access(guard.get(), "texture_a", context().getMdlFactory(), false);
    EXPECT_EQ(access.getElementType(), rsdk::ELEMENT_TYPE_TEXTURE);
    // The kind is known here, unlike for an unknown name, yet a texture has no parameters to
    // report.
    EXPECT_EQ(access.getParameterCount(), 0u);
    const auto edited = access.edit();
    ASSERT_TRUE(edited);
    EXPECT_EQ(access.edit().get(), edited.get()); // edits once
    // Reading the kind of a texture works without an MDL factory.
    ElementReadAccess read(guard.get(), "texture_a", nullptr);
    EXPECT_EQ(read.getElementType(), rsdk::ELEMENT_TYPE_TEXTURE);
    EXPECT_FALSE(read.getDefaults());
}

TEST_F(TransactionTest, UniqueElementNames)
{
    // A name is the prefix, the seconds since the epoch and a counter: options_1700000000_0 gives
    // 1700000000 as the first capture and 0 as the second.
    const QRegularExpression form(QStringLiteral("^options_(\\d+)_(\\d+)$"));
    // The context's scene options took the first name made from "options".
    const auto options = context().getSceneOptions().lock();
    ASSERT_TRUE(options);
    EXPECT_TRUE(form.match(QString::fromStdString(options->getName())).hasMatch());
    // The piece compared starts at the last underscore, so a counter of 10 can't pass for 0.
    EXPECT_EQ(options->getName().substr(options->getName().rfind('_')), "_0");
    ASSERT_TRUE(visible(options->getName().c_str()));
    {
        TransactionGuard guard(context());
        // Frees the name taken by the scene options. Otherwise a fresh service asked within the
        // same second would find counter 0 taken and start at 1.
        ASSERT_EQ(guard->remove(options->getName().c_str()), 0);
    }

    // A fresh service counts from 0.
    Database names(&context());
    // Neither name is stored as an element, so the service's own counter alone must keep the two
    // apart.
    const auto first = form.match(QString::fromStdString(names.makeUniqueElementName("options")));
    const auto second = form.match(QString::fromStdString(names.makeUniqueElementName("options")));
    ASSERT_TRUE(first.hasMatch());
    ASSERT_TRUE(second.hasMatch());
    EXPECT_EQ(first.captured(2), QStringLiteral("0"));
    EXPECT_EQ(second.captured(2), QStringLiteral("1"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The clock is read after the names were made, so a few seconds of difference are allowed.
    EXPECT_LE(std::abs(first.captured(1).toLongLong() - now), 5);

    // A name that is taken is passed over for the next counter value.
    Database probe(&context());
    const std::string taken = probe.makeUniqueElementName("image_buffer");
    storeElement(taken.c_str(), "Image");
    Database again(&context());
    const std::string next = again.makeUniqueElementName("image_buffer");
    EXPECT_NE(next, taken);
    // The clock may tick between the two names. After image_buffer_100_0 the next is
    // image_buffer_100_1 in the same second, but may be image_buffer_101_0 in the next, where only
    // the inequality holds.
    if (next.substr(0, next.rfind('_')) == taken.substr(0, taken.rfind('_'))) {
        EXPECT_EQ(next.substr(next.rfind('_')), "_1"); // same second: the next counter value
    }
}

TEST_F(TransactionTest, PushedScopesAreChildrenOfTheGlobalScope)
{
    ASSERT_TRUE(context().pushScope());
    ASSERT_TRUE(context().pushScope());
    const auto& scopes = context().getScopes();
    ASSERT_EQ(scopes.size(), 2u);
    for (const auto& scope : scopes) {
        const rsdk::Handle<rsdk::IScope> parent(scope->get_parent());
        ASSERT_TRUE(parent);
        // The second scope hangs below the global scope too, not below the first one, so both have
        // privacy level 1.
        EXPECT_STREQ(parent->get_id(), context().getGlobalScope()->get_id());
        EXPECT_EQ(scope->get_privacy_level(), 1);
    }
    EXPECT_EQ(context().getCurrentScope(), scopes.back().get());
    // Elements stored in the current scope live and die with it.
    storeElement("local");
    EXPECT_TRUE(visible("local"));
    // Copied before the pop, after which the last entry is the other scope.
    const std::string innermost = scopes.back()->get_id();
    EXPECT_TRUE(context().popScope());
    EXPECT_FALSE(visible("local"));
    const rsdk::Handle<rsdk::IScope> gone(context().getDatabaseComponent()->get_scope(innermost.c_str()));
    EXPECT_FALSE(gone);
    EXPECT_TRUE(context().popScope());
    // Two pushes allow two pops; a third finds nothing to pop, returns false and leaves the global
    // scope current.
    EXPECT_FALSE(context().popScope());
    EXPECT_EQ(context().getCurrentScope(), context().getGlobalScope());
}
