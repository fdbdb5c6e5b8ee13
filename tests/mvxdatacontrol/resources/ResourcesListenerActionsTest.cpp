// The emitters of the resource controllers (a graph's icon controller, a
// resource's listener) under every listener action of EmitterRowSlotEdits.h:
// dropping the emitter, adding and removing listeners, revoking itself, the
// same edit again, throwing, waiting for another thread. Each case loads
// the resources fixture's package afresh.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "ResourcesFixture.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/resources/IconController.h"
#include "mvxdatacontrol/resources/ResourceListener.h"
#include "support/EmitterRowSlotEdits.h"

using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::Graph;

namespace {

/// The resources fixture as a plain object, with a graph and a resource.
class LoadedResources : public ResourcesTest::ResourcesFixture
{
public:
    LoadedResources()
    {
        SetUp();
        graph = new Graph();
        graph->identifier.setValueNoHistory("g");
        package->content.pushBackNoHistory(graph);
        resource = addResource("wood", "bitmap", ResourcesTest::Source::None, path("wood.png"));
    }
    void TestBody() override {}

    Graph* graph = nullptr;
    Ptv::MVXData::Content::Resource* resource = nullptr;
};

/// An image of its own for each call.
QImage iconOf(int call)
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(qRgba(call % 256, 20, 30, 255));
    return image;
}

/// The graph's icon: a controller of the point's own (which a listener may
/// drop) hears the edits another controller of the icon makes.
class IconPoint : public TestSupport::EmitterPoint
{
public:
    IconPoint()
    {
        m_icon = std::make_unique<IconController>(IconController::IconBox(&m_data.graph->attributes.icon));
        drop = [this] { m_icon.reset(); };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        const QMetaObject::Connection connection = QObject::connect(
            m_icon.get(), &IconController::iconChangedSignal, m_icon.get(), [heard] { heard(); },
            Qt::DirectConnection);
        return [connection] { QObject::disconnect(connection); };
    }
    void reach() override
    {
        IconController(IconController::IconBox(&m_data.graph->attributes.icon)).setImage(iconOf(++m_calls));
    }

private:
    LoadedResources m_data;
    std::unique_ptr<IconController> m_icon;
    int m_calls = 0;
};

/// A resource's listener (owned by the resource, so that no listener ends
/// it): a new cooked quality is the change each call announces.
class CookingPoint : public TestSupport::EmitterPoint
{
public:
    CookingPoint()
    {
        m_listener = ResourceListener::getOrCreate(ResourceListener::ResourceBox(m_data.resource));
        EXPECT_NE(m_listener, nullptr);
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        const QMetaObject::Connection connection = QObject::connect(
            m_listener, &ResourceListener::cookingAttributeChanged, m_listener, [heard] { heard(); },
            Qt::DirectConnection);
        return [connection] { QObject::disconnect(connection); };
    }
    void reach() override { m_listener->setCookedQuality(0.05f * float(++m_calls % 20)); }

private:
    LoadedResources m_data;
    ResourceListener* m_listener = nullptr;
    int m_calls = 0;
};

const std::vector<TestSupport::EmitterRow>& resourceRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"IconController iconChangedSignal", [] { return std::make_unique<IconPoint>(); }},
        {"ResourceListener cookingAttributeChanged", [] { return std::make_unique<CookingPoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(ResourcesListenerActionsTest, resourceRows);
