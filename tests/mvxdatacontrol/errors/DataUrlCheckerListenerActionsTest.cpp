// The referenced-data checker's retries against every listener action
// (EmitterRowSlotEdits.h): three waiting watchers retried by a pass, in the
// order they started waiting. A watcher's retry may destroy the checker
// (no later watcher is retried); its exception is contained and logged,
// the pass going on.
#include "mvxdatacontrol/errors/DataUrlChecker.h"

#include "support/EmitterRowSlotEdits.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <vector>

using Ptv::MVXDataControl::Errors::DataUrlChecker;

namespace {

/// A watcher whose retry runs a function.
class Retried final : public DataUrlChecker::Watcher
{
public:
    explicit Retried(std::function<void()> heard) : m_heard(std::move(heard)) {}
    void resolve() override { m_heard(); }

private:
    std::function<void()> m_heard;
};

/// A checker of the point's own, each call a pass over every watcher.
class RetryPoint final : public TestSupport::EmitterPoint
{
public:
    RetryPoint()
    {
        drop = [this] { m_checker.reset(); };
        exceptionReachesCaller = false;
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        m_watchers.push_back(std::make_unique<Retried>(std::move(heard)));
        Retried* watcher = m_watchers.back().get();
        m_checker->addWatcher(watcher);
        EXPECT_TRUE(m_checker->isWaiting(watcher));
        return [this, watcher] {
            if (m_checker)
                m_checker->removeWatcher(watcher);
        };
    }
    void reach() override { m_checker->retryAll(); }

private:
    std::list<std::unique_ptr<Retried>> m_watchers;
    std::unique_ptr<DataUrlChecker> m_checker = std::make_unique<DataUrlChecker>();
};

const std::vector<TestSupport::EmitterRow>& dataUrlCheckerRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"DataUrlChecker retry", [] { return std::make_unique<RetryPoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(DataUrlCheckerListenerActionsTest, dataUrlCheckerRows);
