// The data listeners validation registers, by the order they hear a data
// message in: the dynamic factory's deletion bridge (3), the error message
// listener (5), the linked-file check's path bridge (7), the listener's and
// the watchers' bridges (8), the providers' bridges (9).
#include <gtest/gtest.h>

#include <set>

#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/errors/ErrorMessageListener.h"

#include "ErrorsFixture.h"
#include "../graph/GraphServicesFixture.h"

using Ptv::Data::BaseObject;
using Ptv::MVXDataControl::Errors::ErrorMessageListener;

namespace {

/// Priorities of the live entries of the object's listener table, in table
/// order, of the listeners the test recognises.
std::vector<int> prioritiesOn(const BaseObject& object)
{
    std::vector<int> priorities;
    for (std::size_t i = 0; i < object.listenerCount(); ++i) {
        const Ptv::Data::ListenerBase* listener = object.listenerAt(i);
        if (!listener)
            continue;
        const bool known = dynamic_cast<const ErrorMessageListener*>(listener) ||
                           dynamic_cast<const Ptv::Data::ListenerBridge<3, 4>*>(listener) ||
                           dynamic_cast<const Ptv::Data::ListenerBridge<7, 27>*>(listener) ||
                           dynamic_cast<const Ptv::Data::ListenerBridge<8, 4>*>(listener) ||
                           dynamic_cast<const Ptv::Data::ListenerBridge<8, 2>*>(listener) ||
                           dynamic_cast<const Ptv::Data::ListenerBridge<9, 159>*>(listener);
        if (known)
            priorities.push_back(listener->priority());
    }
    return priorities;
}

} // namespace

TEST(ListenerPrioritiesTest, ValidationListenersStandInTheirOrder)
{
    ErrorsFixture::Services s;
    auto* package = s.base.addPackage("pkg", s.path(QStringLiteral("pkg.mvx")));
    auto* resource = new Ptv::MVXData::Content::Resource();
    resource->identifier.setValueNoHistory("r");
    resource->type.setValueNoHistory("bitmap");
    resource->filepath.setValueNoHistory(s.path(QStringLiteral("missing.png")).toStdString());
    s.edit([&](Ptv::Data::ModificationContext& context) {
        package->content.pushBack(context, resource);
        return true;
    });
    ASSERT_TRUE(GraphServicesFixture::waitUntil([&] { return ErrorMessageListener::find(&resource->filepath); }));
    s.settle();

    // The resource: the factory's bridge; its path: the path bridge, the
    // error listener and its bridge.
    EXPECT_EQ(prioritiesOn(*resource), (std::vector<int>{3}));
    EXPECT_EQ(prioritiesOn(resource->filepath), (std::vector<int>{5, 7, 8}));
    // The source: the resource listener's bridge and the path bridge.
    EXPECT_EQ(prioritiesOn(resource->source), (std::vector<int>{7, 7}));
    // A package: its dependency list carries the provider's bridge.
    EXPECT_EQ(prioritiesOn(package->dependencies), (std::vector<int>{9}));
    // A referenced object: the watcher's bridges beside the listener's.
    ASSERT_TRUE(s.dictionary->addDependency(
        &package->dependencies, QStringLiteral("pkg:///r?dependency=%1").arg(s.base.packages->getPackageUid(package))));
    s.manager->retryReferencesNow();
    s.settle();
    EXPECT_EQ(prioritiesOn(*resource), (std::vector<int>{3, 5, 8, 8}));
    EXPECT_EQ(prioritiesOn(resource->identifier), (std::vector<int>{8}));
}
