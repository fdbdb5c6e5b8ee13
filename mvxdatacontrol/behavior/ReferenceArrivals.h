#pragma once

#include <vector>

#include <QHash>
#include <QString>

#include "core/LifeMark.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl::Behavior {

/// Behaviours that follow an object named by an object URL, keyed by the
/// object the URL names, so that they can look again when such an object
/// enters the live tree: a referenced graph whose package is loaded after
/// the instance's, or one that an undo brings back. The key is the package
/// uid of the URL's "dependency" item with the item path, so that URL texts
/// that differ only in other query items name the same object.
class ReferenceArrivals
{
public:
    /// What waits for an object.
    class Subscriber
    {
    public:
        virtual ~Subscriber();
        /// An object with the subscriber's key entered the live tree.
        virtual void referenceArrived(Ptv::Data::BaseObject* object) = 0;
    };

    ReferenceArrivals() = default;
    ReferenceArrivals(const ReferenceArrivals&) = delete;
    ReferenceArrivals& operator=(const ReferenceArrivals&) = delete;

    /// The key of the object a URL names; empty when the URL does not parse.
    static QString keyOfUrl(const QString& url);
    /// The key of an item of a loaded package (its own object URL).
    static QString keyOfObject(const Ptv::Data::BaseObject* object);
    /// The key of that very object, out of the tree: what follows an item
    /// from inside a branch that is out of the tree (a node of a graph
    /// deleted, whose deletion an undo may bring back) waits under it for
    /// the branch's item (the graph) to enter the tree again.
    static QString keyOfDetached(const Ptv::Data::BaseObject* object);

    /// Files the subscriber under the key (an empty key files nothing),
    /// taking it out from under its previous key.
    void subscribe(Subscriber* subscriber, const QString& key);
    void unsubscribe(Subscriber* subscriber);
    /// Tells the subscribers filed under the object's key that it arrived.
    /// A subscriber may end these arrivals: no further subscriber is told. A
    /// subscriber's exception reaches the caller once the later subscribers
    /// are told of that arrival.
    void arrived(Ptv::Data::BaseObject* object);

    std::size_t size() const { return std::size_t(m_keys.size()); }

    /// The compositing graphs entering the live tree (a package loaded, an
    /// undo bringing one back), told by the instance synchronisation, which
    /// looks at every object the data notifier hands over: what follows the
    /// graph an instance's path names (its synchronisation, its node's
    /// controller) waits here for it to come back.
    static ReferenceArrivals& compGraphs();
    /// The functions entering the live tree, told by the function-instance
    /// synchronisation: what follows the function a caller's URL names (its
    /// synchronisation, its node's controller) waits here for it.
    static ReferenceArrivals& functions();
    /// The module graphs entering the live tree, told by the data
    /// notifier's graph announcer: a graph's controller made while the
    /// graph was out of the tree (its nodes then get no controllers) waits
    /// here for it to come back.
    static ReferenceArrivals& mdlGraphs();

private:
    /// The subscribers of one key in filing order; those that left are
    /// null until the bucket is packed, so that leaving reads no other
    /// subscriber (thousands of instances of one graph leave one by one).
    struct Bucket
    {
        std::vector<Subscriber*> slots;
        std::size_t filed = 0;
    };
    /// Where a subscriber is filed.
    struct Filing
    {
        QString key;
        std::size_t slot = 0;
    };

    QHash<QString, Bucket> m_subscribers;
    QHash<Subscriber*, Filing> m_keys;
    Ptv::Core::LifeMark m_life;
};

} // namespace Ptv::MVXDataControl::Behavior
