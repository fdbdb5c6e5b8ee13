// A stage's change dispatcher (USDObjectChangeDispatcher) against every
// listener action (EmitterRowSlotEdits.h): the callbacks watching a mesh's
// visibility hear each edit of it; a callback may let go of the dispatcher,
// add and remove watches, edit the stage again, throw, or wait for another
// thread that adds and removes a watch of its own. A removal from inside a
// call takes effect from the next notice; a callback's exception stops at
// its call (the notice comes from a change block's end, which an exception
// leaving would end the process).
#include "scene/usdtools/USDObjectChangeDispatcher.h"
#include "scene/usdtools/USDStageModificationHandler.h"

#include "scene/UsdFixtureBuilder.h"

#include "support/EmitterRowSlotEdits.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace Ptv::USDTools;
using UsdFixture::path;

namespace {

class DispatcherPoint : public TestSupport::EmitterPoint
{
public:
    DispatcherPoint()
        : m_stage(UsdFixture::stage())
        , m_mesh(UsdFixture::quadRow(m_stage, "/World/Mesh", 1))
        , m_watched(path("/World/Mesh.visibility"))
        , m_dispatcher(USDObjectChangeDispatcher::forStage(m_stage))
    {
        drop = [this] { m_dispatcher.reset(); };
        exceptionReachesCaller = false;
        // Watches may be added and removed on any thread.
        std::weak_ptr<USDObjectChangeDispatcher> weak = m_dispatcher;
        // A delivery holds a share of the dispatcher: one let go by a
        // callback still calls the callbacks due in that notice.
        isGone = [weak] { return weak.expired(); };
        onOtherThread = [weak, watched = m_watched] {
            if (const auto dispatcher = weak.lock()) {
                const auto callback = std::make_shared<const USDObjectChangeDispatcher::Callback>([] {});
                dispatcher->addWatch(watched, callback);
                EXPECT_TRUE(dispatcher->removeWatch(watched, callback));
            }
        };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        auto callback = std::make_shared<const USDObjectChangeDispatcher::Callback>(std::move(heard));
        m_dispatcher->addWatch(m_watched, callback);
        std::weak_ptr<USDObjectChangeDispatcher> weak = m_dispatcher;
        return [weak, callback, watched = m_watched] {
            if (const auto dispatcher = weak.lock())
                dispatcher->removeWatch(watched, callback);
        };
    }
    void reach() override
    {
        ++m_calls;
        m_mesh.GetVisibilityAttr().Set(UsdGeomTokens->inherited, UsdTimeCode(double(m_calls)));
    }

private:
    UsdStageRefPtr m_stage;
    UsdGeomMesh m_mesh;
    SdfPath m_watched;
    std::shared_ptr<USDObjectChangeDispatcher> m_dispatcher;
    int m_calls = 0;
};

const std::vector<TestSupport::EmitterRow>& dispatcherRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"USDObjectChangeDispatcher visibility", [] { return std::make_unique<DispatcherPoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(USDObjectChangeDispatcherListenerActionsTest, dispatcherRows);

// The stage handler's callbacks come from the same change block's end: a
// callback that throws stops at its call, the reports after it are made,
// and the next change is reported again.
TEST(USDStageModificationHandlerListenerTest, ACallbackThatThrowsStopsAtItsCall)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    auto handler = std::make_unique<USDStageModificationHandler>(stage);
    int modified = 0;
    std::vector<std::string> added;
    handler->setStageModifiedCallback([&] {
        if (++modified == 1)
            throw std::runtime_error(TestSupport::listenerFailureText());
    });
    handler->setPrimPathCallback([&](const SdfPath& changed, USDStageModificationHandler::PrimPathChange) {
        added.push_back(changed.GetString());
        if (added.size() == 1)
            throw std::runtime_error(TestSupport::listenerFailureText());
    });
    EXPECT_NO_THROW(UsdFixture::quadRow(stage, "/World/First", 1));
    const int firstChanges = modified;
    EXPECT_GE(firstChanges, 2) << "the changes after the one whose report threw are reported";
    const std::size_t firstReports = added.size();
    EXPECT_GE(firstReports, 2u) << "the reports after the one that threw are made";
    UsdFixture::quadRow(stage, "/Second", 1);
    EXPECT_GT(modified, firstChanges);
    EXPECT_GT(added.size(), firstReports);
}
