// The data tree's listeners against every listener action
// (EmitterRowSlotEdits.h): an attribute of an item edited by a command,
// three listeners registered on it, or three functions of one bridge
// registered on it. A listener may let go of the tree (the owner of a
// package closing it), a function its bridge: no later one hears of it.
// A listener's exception does not stop the delivery and reaches the
// command's caller.
#include "TestClasses.h"
#include "data/CommandDataModification.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"

#include "support/EmitterRowSlotEdits.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <vector>

using namespace Ptv::Data;
using namespace DataTest;

namespace {

/// A listener of value changes that runs a function on each message.
class Heard final : public ListenerSimple<1, MessageKind::ValueChanged>
{
public:
    explicit Heard(std::function<void(const DataMessage&)> heard) : m_heard(std::move(heard)) {}
    void onDataMessage(const DataMessage& message) override { m_heard(message); }

private:
    std::function<void(const DataMessage&)> m_heard;
};

/// The uid of an item of a tree the point owns, edited by a command on
/// each call; a listener's edit from inside its call joins the running
/// modification.
class EditedUidPoint : public TestSupport::EmitterPoint
{
public:
    EditedUidPoint()
    {
        m_item = new Item(1);
        m_root->items.pushBackNoHistory(m_item);
    }
    void reach() override
    {
        CommandDataModification command(
            [this](ModificationContext& context) {
                m_item->uid.setValue(context, ++m_value);
                return true;
            },
            QStringLiteral("edit the uid"));
        EXPECT_TRUE(command.execute());
    }
    void reachAgain() override
    {
        ModificationContext* context = ModificationContext::current();
        ASSERT_NE(context, nullptr) << "a listener runs inside the modification";
        m_item->uid.setValue(*context, ++m_value);
    }

protected:
    std::unique_ptr<TestRoot> m_root = std::make_unique<TestRoot>();
    Item* m_item = nullptr;

private:
    unsigned m_value = 1;
};

/// Three listeners registered on the uid; a listener may let go of the
/// tree.
class AttributePoint final : public EditedUidPoint
{
public:
    AttributePoint()
    {
        drop = [this] { m_root.reset(); };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        m_listeners.push_back(std::make_unique<Heard>([heard](const DataMessage& message) {
            EXPECT_FALSE(message.object.isNull()) << "a listener heard of an object that is gone";
            heard();
        }));
        Heard* listener = m_listeners.back().get();
        m_item->uid.addListener(*listener);
        return [this, listener] {
            if (m_root)
                m_item->uid.removeListener(listener);
        };
    }

private:
    std::list<std::unique_ptr<Heard>> m_listeners;
};

/// One bridge registered on the uid, its functions the listeners: they
/// stay as long as the bridge, which a function may destroy.
class BridgePoint final : public EditedUidPoint
{
public:
    BridgePoint()
    {
        m_item->uid.addListener(*m_bridge);
        canRemove = false;
        laterListenersHearAThrow = true;
        drop = [this] { m_bridge.reset(); };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        m_bridge->connect([heard](const DataMessage&) { heard(); });
        return [] {};
    }

private:
    std::unique_ptr<ListenerBridge<1, MessageKind::ValueChanged>> m_bridge =
        std::make_unique<ListenerBridge<1, MessageKind::ValueChanged>>();
};

const std::vector<TestSupport::EmitterRow>& dataListenerRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"BaseObject attribute edited by a command", [] { return std::make_unique<AttributePoint>(); }},
        {"ListenerBridge on an attribute edited by a command", [] { return std::make_unique<BridgePoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(DataListenerActionsTest, dataListenerRows);
