// What validation shows on an item of a package that the data layer brings
// back by a take-back (an edit a listener's exception takes back, a
// rollback after delivery, the take-back of a failed nested edit that had
// delivered, an undo, an undo after a redo, a redo), against what it shows
// on a freshly read copy of the same package: the listeners the item
// carries, the checks' messages where they hang (those of the error
// providers and of the function graphs' controllers), the item's place in
// the tree of error listeners, the result on the packages list, and a later
// report heard there. Without an error manager nothing checks the items: a
// message stored by hand is gone once the item is back, as from a fresh
// copy.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ICommand.h"
#include "core/Msg.h"
#include "data/CommandDataModification.h"
#include "data/ContainerListBase.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/errors/ErrorMessageListener.h"
#include "mvxdatacontrol/errors/ErrorReports.h"
#include "mvxdatacontrol/errors/ResourceErrorProviderCheckColorSpace.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"

#include "ErrorsFixture.h"
#include "../resources/ImageTestDoubles.h"
#include "support/ListenerCensus.h"
#include "support/ThrowingDataListener.h"

using Ptv::Data::BaseObject;
using Ptv::Data::ContainerListBase;
using Ptv::Data::ModificationContext;
using Ptv::MVXData::Content::Package;
using Ptv::MVXDataControl::Errors::ErrorMessageListener;
using ErrorsFixture::functionWith;
using ErrorsFixture::fxMapNode;
using ErrorsFixture::getNode;
using ErrorsFixture::graphWith;
using ErrorsFixture::outputRoot;
using ErrorsFixture::textsOf;

namespace {

/// The roads by which the data layer brings an item back.
enum class TakeBack {
    /// Removed by an edit whose delivery a listener's exception fails: the
    /// command takes its edit back.
    ThrowingListener,
    /// Removed by a nested edit that delivered, the edit around it then
    /// cancelled: rolled back after delivery.
    CancelledAfterDelivery,
    /// Removed by an edit nested in a nested edit that then fails: taken
    /// back with it, after the inner edit delivered.
    FailedNestedAfterDelivery,
    /// Removed, and the removal undone.
    Undone,
    /// Removed, undone, redone, and undone again.
    UndoneAfterRedo,
    /// Put in (a copy read apart) after a removal, the insertion undone and
    /// redone.
    Redone,
};

const char* takeBackName(TakeBack road)
{
    switch (road) {
    case TakeBack::ThrowingListener:
        return "an edit failed by a throwing listener";
    case TakeBack::CancelledAfterDelivery:
        return "cancelled after delivery";
    case TakeBack::FailedNestedAfterDelivery:
        return "a failed nested edit after delivery";
    case TakeBack::Undone:
        return "undone";
    case TakeBack::UndoneAfterRedo:
        return "undone after a redo";
    case TakeBack::Redone:
        return "redone";
    }
    return "?";
}

constexpr TakeBack takeBacks[] = {TakeBack::ThrowingListener, TakeBack::CancelledAfterDelivery,
                                  TakeBack::FailedNestedAfterDelivery, TakeBack::Undone,
                                  TakeBack::UndoneAfterRedo,  TakeBack::Redone};

/// An item of a package, the check whose message hangs below it and where.
/// Without a check (`key` empty) the rows run without an error manager, and
/// the message is stored by hand before the item is taken away.
struct ItemRow
{
    const char* name;
    QByteArray content;
    /// Element name of the item taken away and brought back.
    QString item;
    /// Element name of the object the message hangs on (at or below the
    /// item).
    QString target;
    std::string key;
    /// Whether the rows's check asks the test colour engine.
    bool colourEngine = false;
    /// Whether the check belongs to the controllers of the function graphs,
    /// which a view asks for (after the read, and after the take-back).
    bool funcGraphControllers = false;
};

void PrintTo(const ItemRow& row, std::ostream* out)
{
    *out << row.name;
}

const QByteArray graphInput = "<paraminput><identifier v=\"a\"/><uid v=\"12\"/><type v=\"256\"/><defaultWidget>"
                              "<name v=\"\"/><options/></defaultWidget></paraminput>";

const QByteArray namedDatum = "<funcData><name v=\"get_float1\"/><constantValue><constantValueString v=\"x\"/>"
                              "</constantValue></funcData>";

const QByteArray colourResource = "<resource><identifier v=\"r\"/><uid v=\"50\"/><type v=\"bitmap\"/>"
                                  "<format v=\"png\"/><colorSpace v=\"ACEScg\"/><filepath v=\"present.png\"/>"
                                  "</resource>";

/// A blend node whose opacity a function graph drives that returns an
/// integer constant (node 21).
const QByteArray integerDrivenOpacity =
    "<graph><identifier v=\"g\"/><uid v=\"30\"/><graphOutputs/><compNodes><compNode><uid v=\"40\"/><compOutputs>"
    "<compOutput><uid v=\"41\"/><comptype v=\"1\"/></compOutput></compOutputs><compImplementation><compFilter>"
    "<filter v=\"blend\"/><parameters><parameter><name v=\"opacitymult\"/><paramValue><dynamicValue>"
    "<rootnode v=\"21\"/><paramNodes><paramNode><uid v=\"21\"/><function v=\"const_int1\"/><type v=\"16\"/>"
    "</paramNode></paramNodes></dynamicValue></paramValue></parameter></parameters></compFilter>"
    "</compImplementation></compNode></compNodes><baseParameters/><root/></graph>";

std::vector<ItemRow> itemRows()
{
    return {
        {"Graph", graphWith({}, "<root/>"), "graph", "root", "GraphRootErrorProvider"},
        {"Node", graphWith(fxMapNode("0"), outputRoot), "compNode", "rootnode",
         "FxMapGraphErrorProviderCheckOutput"},
        {"Function", functionWith("0", getNode(namedDatum)), "function", "rootnode",
         "FuncGraphErrorProviderCheckOutput"},
        {"FunctionNode", functionWith("31", getNode({})), "paramNode", "paramNode", "FuncNodeErrorProvider"},
        {"Resource", colourResource, "resource", "colorSpace", "ResourceErrorProviderCheckColorSpace", true},
        {"OutputNodeOfAFunctionGraph", integerDrivenOpacity, "paramNode", "paramNode",
         "FuncNodeErrorProviderOutputNodeType", false, true},
        {"Input", graphWith({}, outputRoot, graphInput), "paraminput", "paraminput", {}},
        {"Output", graphWith({}, outputRoot), "graphoutput", "graphoutput", {}},
    };
}

/// The first object of the branch (pre-order) with the element name.
BaseObject* findElement(BaseObject* object, const QString& name)
{
    if (!object)
        return nullptr;
    if (object->xmlName().name == name)
        return object;
    BaseObject* found = nullptr;
    object->forEachChild([&](BaseObject* child) {
        found = findElement(child, name);
        return found != nullptr;
    });
    return found;
}

class TakeBackErrorStateTest : public testing::TestWithParam<ItemRow>
{
protected:
    void SetUp() override
    {
        Ptv::MVXDataControl::Errors::resetColorManagementMode();
        if (GetParam().colourEngine)
            engines.add(new ResolverTest::ResolverTestProvider(
                std::make_shared<ResolverTest::ResolverTestEngine>(false, true)));
    }
    void TearDown() override { Ptv::MVXDataControl::Errors::resetColorManagementMode(); }

    bool validated() const { return !GetParam().key.empty(); }
    /// The key of the message looked at.
    std::string key() const { return validated() ? GetParam().key : std::string("Hand"); }

    QByteArray packageText() const { return ErrorsFixture::packageFile({}, GetParam().content); }

    /// Reads the package into the services and lets validation settle.
    Package* load(ErrorsFixture::Services& services) const
    {
        Package* package = services.load(QStringLiteral("pkg.mvx"), packageText(), 5);
        settle(services, package);
        return package;
    }

    /// Asks for the controllers the row's check needs, as a view would, and
    /// runs what waits: the checks' timers of no delay, the error manager's
    /// queue.
    void settle(ErrorsFixture::Services& services, Package* package) const
    {
        if (GetParam().funcGraphControllers && package)
            askFuncGraphControllers(package);
        QCoreApplication::processEvents();
        services.settle();
    }

    static void askFuncGraphControllers(BaseObject* object)
    {
        if (auto* graph = dynamic_cast<Ptv::MVXData::Content::FuncGraph*>(object)) {
            EXPECT_NE(Ptv::MVXDataControl::FuncGraphController::fromGraphBox(
                          Ptv::MVXDataControl::FuncGraphController::FuncGraphBox(graph)),
                      nullptr);
        }
        object->forEachChild([](BaseObject* child) {
            askFuncGraphControllers(child);
            return false;
        });
    }

    /// What validation shows of the package: the target's message of the
    /// row's key, whether the target's listener stands in the listener tree
    /// (its ancestors reach the packages list's), the result on the packages
    /// list, and whether a report made on the target afterwards reaches it.
    std::string observe(ErrorsFixture::Services& services, Package* package) const
    {
        BaseObject* target = findElement(package, GetParam().target);
        if (!target)
            return "no target";
        std::string text = "listeners: " + TestSupport::listenerCensus(findElement(package, GetParam().item)) + "; message: "
                           + textsOf(ErrorsFixture::providerMessage(target, key()))
                                 .join(QLatin1Char('|'))
                                 .toStdString();
        const ErrorMessageListener* listener = ErrorMessageListener::find(target);
        const ErrorMessageListener* root = ErrorMessageListener::find(services.base.packages->getRoot().get());
        const ErrorMessageListener* top = listener;
        while (top && top->getParent())
            top = top->getParent();
        text += listener ? (top == root ? "; listener in the tree" : "; listener out of the tree") : "; no listener";
        text += "; on the list: "
                + textsOf(ErrorsFixture::errorState(services.base.packages->getRoot().get()))
                      .join(QLatin1Char('|'))
                      .toStdString();
        Ptv::MVXDataControl::Errors::reportProviderMessages(target, ErrorsFixture::message(QStringLiteral("later"), 3),
                                                            "Later");
        services.settle();
        text += "; later report on the list: "
                + std::string(textsOf(ErrorsFixture::errorState(services.base.packages->getRoot().get()))
                                      .contains(QStringLiteral("later"))
                                  ? "yes"
                                  : "no");
        return text;
    }

    /// Takes the item away and brings it back by the road.
    void takeAwayAndBack(ErrorsFixture::Services& services, Package* package, TakeBack road)
    {
        BaseObject* item = findElement(package, GetParam().item);
        ASSERT_NE(item, nullptr);
        auto* list = dynamic_cast<ContainerListBase*>(item->parent());
        ASSERT_NE(list, nullptr);
        const auto remove = [list, item](ModificationContext& context) { return list->eraseObject(context, item); };
        const auto nested = [](std::function<bool(ModificationContext&)> function) {
            return Ptv::Core::ICommand::SPtr(
                new Ptv::Data::CommandDataModification(std::move(function), QStringLiteral("Nested")));
        };
        switch (road) {
        case TakeBack::ThrowingListener: {
            TestSupport::ThrowingDataListener thrower;
            list->addListener(thrower);
            EXPECT_THROW(services.edit(remove), std::runtime_error);
            list->removeListener(&thrower);
            break;
        }
        case TakeBack::CancelledAfterDelivery:
            services.base.modifier->executeModification(
                [&](ModificationContext& context) {
                    services.base.commands->execute(nested(remove));
                    context.cancel();
                    return false;
                },
                QStringLiteral("Cancelled"));
            break;
        case TakeBack::FailedNestedAfterDelivery:
            services.edit([&](ModificationContext&) {
                services.base.commands->execute(nested([&](ModificationContext&) {
                    services.base.commands->execute(nested(remove));
                    return false;
                }));
                return true;
            });
            break;
        case TakeBack::Undone:
            services.edit(remove);
            ASSERT_TRUE(services.base.undoLast());
            break;
        case TakeBack::UndoneAfterRedo:
            services.edit(remove);
            ASSERT_TRUE(services.base.undoLast());
            ASSERT_TRUE(services.base.redoLast());
            ASSERT_TRUE(services.base.undoLast());
            break;
        case TakeBack::Redone: {
            // A copy of the item read apart, put where the item stood.
            const std::size_t index = std::size_t(list->indexOf(item));
            services.edit(remove);
            bool failed = true;
            int flags = 1;
            struct : Ptv::Core::ProgressCB
            {
                void setProgress(float) override {}
            } progress;
            const auto copy = services.base.packages->readPackageFile(services.path(QStringLiteral("pkg.mvx")), failed,
                                                                      progress, {}, nullptr,
                                                                      std::make_shared<Ptv::Core::Msg>(), nullptr,
                                                                      flags);
            // What is read is the caller's; the item taken from it lives on in
            // the package it is put in.
            const std::unique_ptr<Ptv::MVXData::Content::Package> readCopy(copy.get());
            ASSERT_FALSE(failed);
            BaseObject* copied = findElement(copy.get(), GetParam().item);
            ASSERT_NE(copied, nullptr);
            auto* copiedList = dynamic_cast<ContainerListBase*>(copied->parent());
            ASSERT_NE(copiedList, nullptr);
            copiedList->takeNoHistory(copied);
            services.edit([&](ModificationContext& context) {
                list->insert(context, index, copied);
                return true;
            });
            ASSERT_TRUE(services.base.undoLast());
            ASSERT_TRUE(services.base.redoLast());
            break;
        }
        }
        settle(services, package);
    }

    IoTest::Registration engines;
};

} // namespace

// Whatever the road, the item brought back shows what a freshly read copy
// shows, and hears what is reported on it later.
TEST_P(TakeBackErrorStateTest, BroughtBackShowsWhatAFreshCopyShows)
{
    std::string fresh;
    {
        ErrorsFixture::Services services(validated());
        Package* package = load(services);
        ASSERT_NE(package, nullptr);
        fresh = observe(services, package);
    }
    if (validated()) {
        EXPECT_EQ(fresh.find("message: ;"), std::string::npos) << "the fresh copy shows its fault: " << fresh;
    }
    for (const TakeBack road : takeBacks) {
        SCOPED_TRACE(takeBackName(road));
        ErrorsFixture::Services services(validated());
        Package* package = load(services);
        ASSERT_NE(package, nullptr);
        if (!validated()) {
            // Stored by hand, without a check that would store it again.
            Ptv::MVXDataControl::Errors::reportProviderMessages(
                findElement(package, GetParam().target), ErrorsFixture::message(QStringLiteral("by hand"), 3), key());
        }
        takeAwayAndBack(services, package, road);
        EXPECT_EQ(observe(services, package), fresh);
    }
}

INSTANTIATE_TEST_SUITE_P(Items, TakeBackErrorStateTest, testing::ValuesIn(itemRows()),
                         [](const testing::TestParamInfo<ItemRow>& info) { return std::string(info.param.name); });
