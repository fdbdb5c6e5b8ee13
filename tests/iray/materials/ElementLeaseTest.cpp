// The lease of a database element shared by its wrappers, on an element the
// test stores itself, so that no wrapper but the test's holds it: when the
// last holder lets go while another thread takes a lease of the same
// element (paused at the removal's counted opening), on four threads taking
// and letting go at once, and when the register of leases ends before its
// leases.
#include "../RendererTestSupport.h"

#include "iray/materials/ElementLease.h"
#include "iray/materials/ElementReadAccess.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

using namespace Ptv::IRay;

namespace {

const char* const LeasedName = "leased_options";

class ElementLeaseTest : public RendererTest::RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        store();
    }
    void store() const
    {
        TransactionGuard guard = TransactionGuard::plain(context());
        rsdk::Handle<rsdk::IInterface> element(guard->create("Options"));
        ASSERT_TRUE(element);
        ASSERT_EQ(guard->store(element.get(), LeasedName), 0);
    }
    std::shared_ptr<ElementLease> lease() const
    {
        return ElementLease::acquire(context(), LeasedName, rsdk::ELEMENT_TYPE_OPTIONS);
    }
    bool present() const
    {
        const TransactionGuard reading = TransactionGuard::plain(context());
        return ElementReadAccess(reading.get(), LeasedName, nullptr).getElementType() == rsdk::ELEMENT_TYPE_OPTIONS;
    }
};

/// What another thread does with a lease of the element while the last
/// holder is removing it, paused at the removal's counted opening.
struct Meanwhile
{
    const char* name;
    /// The other thread keeps the lease it takes (else it lets go at once).
    bool keeps;
};

void PrintTo(const Meanwhile& value, std::ostream* out)
{
    *out << value.name;
}

class ElementLeaseMeanwhileTest : public ElementLeaseTest, public testing::WithParamInterface<Meanwhile>
{
};

} // namespace

TEST_P(ElementLeaseMeanwhileTest, OnlyTheNewestHolderRemovesTheElement)
{
    ASSERT_TRUE(present());
    auto last = lease();
    const std::size_t removed = control()->elements_removed();
    std::shared_ptr<ElementLease> taken;
    std::atomic<bool> armed{true};
    const auto takeOnAnotherThread = [&] {
        if (!armed.exchange(false))
            return;
        std::thread other([&] {
            taken = lease();
            if (!GetParam().keeps)
                taken.reset();
        });
        other.join();
    };
    // Direct: the other thread's own removal announces its opening there.
    const auto connection = QObject::connect(&context(), &Context::signalTransactionTimeStampChanged, &context(),
                                             takeOnAnotherThread, Qt::DirectConnection);
    last.reset();
    QObject::disconnect(connection);
    ASSERT_FALSE(armed) << "the last holder's end opened no counted transaction";
    if (GetParam().keeps) {
        ASSERT_TRUE(taken);
        EXPECT_TRUE(present()) << "the lease taken meanwhile names a removed element";
        EXPECT_EQ(control()->elements_removed(), removed);
        taken.reset();
    }
    EXPECT_FALSE(present()) << "the newest holder left the element";
    EXPECT_EQ(control()->elements_removed(), removed + 1);
    // The register is left as if no lease had been: a new element under the
    // name goes with its own lease.
    store();
    ASSERT_TRUE(present());
    lease().reset();
    EXPECT_FALSE(present());
}

INSTANTIATE_TEST_SUITE_P(Threads, ElementLeaseMeanwhileTest,
                         testing::Values(Meanwhile{"TakesAndKeeps", true}, Meanwhile{"TakesAndLetsGo", false}),
                         [](const testing::TestParamInfo<Meanwhile>& info) { return info.param.name; });

TEST_F(ElementLeaseTest, TheLastHolderRemovesTheElementAfterTheRegisterEnds)
{
    auto first = lease();
    auto second = lease();
    EXPECT_EQ(first.get(), second.get());
    // The context's services end (its database service with the register of
    // leases), its scope stays.
    context().release();
    first.reset();
    EXPECT_TRUE(present()) << "a holder that was not the last removed the element";
    second.reset();
    EXPECT_FALSE(present());
}

TEST_F(ElementLeaseTest, AHeldElementStaysWhileFourThreadsTakeAndLetGo)
{
    // Each round takes a lease, stores the element again when it is gone,
    // and then, while it holds the lease, must keep finding it; a holder
    // letting go on another thread meanwhile may remove it only once
    // nobody holds it.
    constexpr int Threads = 4;
    constexpr int Rounds = 500;
    std::atomic<int> lost{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < Rounds; ++round) {
                const auto held = lease();
                if (!present())
                    store();
                if (!present() || (std::this_thread::yield(), !present()))
                    ++lost;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(lost.load(), 0) << "an element went while a lease of it was held";
    EXPECT_FALSE(present()) << "the last holder left the element";
}
