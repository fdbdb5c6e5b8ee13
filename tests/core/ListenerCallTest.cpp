// A listener called from code an exception may not leave: its exception
// stops at the call and is logged, also when the log itself fails.
#include "CoreTestSupport.h"

#include "core/ListenerCall.h"
#include "core/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Ptv::Core;

namespace {

/// A log delegate that fails on every line.
class FailingDelegate : public Log::AbstractDelegate
{
public:
    void log(int, const QString&, const QString&) override
    {
        // Counted before the throw, so the test can tell that the log was reached although each
        // call fails.
        ++calls;
        throw std::runtime_error("the log failed");
    }
    int calls = 0;
};

} // namespace

TEST(ListenerCallTest, AListenersExceptionStopsAtItsCallAndIsLogged)
{
    CoreTest::LogCapture capture;
    int called = 0;
    // A listener that returns gives true and logs nothing; the two that throw give false and one
    // line each.
    EXPECT_TRUE(callListener(QStringLiteral("Rows"), QStringLiteral("A row listener failed"), [&] { ++called; }));
    EXPECT_FALSE(callListener(QStringLiteral("Rows"), QStringLiteral("A row listener failed"),
                              [] { throw std::runtime_error("no room"); }));
    // An int is no std::exception and has no what() to quote, so the reason logged is the fixed
    // text for unknown ones.
    EXPECT_FALSE(callListener(QStringLiteral("Rows"), QStringLiteral("A row listener failed"), [] { throw 7; }));
    EXPECT_EQ(called, 1);
    EXPECT_EQ(capture.texts(QStringLiteral("Rows")),
              QStringList({QStringLiteral("A row listener failed: no room"),
                           QStringLiteral("A row listener failed: unknown exception")}));
    for (const CoreTest::LogLine& line : capture.lines()) {
        if (line.category == QStringLiteral("Rows")) {
            EXPECT_EQ(line.level, Log::ErrorLevel);
        }
    }
}

TEST(ListenerCallTest, ALogThatFailsWhileTheFailureIsLoggedCostsThatLineOnly)
{
    CoreTest::LogCapture capture;
    const auto failing = QSharedPointer<FailingDelegate>::create();
    Log::pushDelegate(failing);
    bool returned = false;
    EXPECT_NO_THROW(returned = callListener(QStringLiteral("Rows"), QStringLiteral("A row listener failed"),
                                            [] { throw std::runtime_error("no room"); }));
    Log::removeDelegate(failing);
    EXPECT_FALSE(returned);
    // At least one call shows that the failure did go through the throwing delegate, so the
    // missing exception is not due to a log that was never reached.
    EXPECT_GE(failing->calls, 1);
    EXPECT_EQ(failureText(std::make_exception_ptr(std::logic_error("why"))), QStringLiteral("why"));
    // A null exception pointer holds nothing to rethrow and gets the same text as a thrown int.
    EXPECT_EQ(failureText({}), QStringLiteral("unknown exception"));
}
