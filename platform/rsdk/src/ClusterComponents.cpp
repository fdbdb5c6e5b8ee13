// The cluster-manager component and what it hands out: connections,
// software packages, node lists, clusters and their nodes. The manager is
// simulated in the instance's scene state; its notifications reach the
// program from the notification thread.

#include "platform/rsdk/Remote.h"
#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/Object.h"
#include "platform/rsdk/src/SceneComponents.h"
#include "platform/rsdk/src/SceneState.h"
#include "platform/rsdk/src/SdkState.h"

#include <algorithm>
#include <atomic>

namespace rsdk::impl {

/// What a connection keeps: its user and the callbacks to tell.
class ClusterConnectionRecord
{
public:
    explicit ClusterConnectionRecord(std::string user) : m_user(std::move(user)) {}
    const std::string& user() const { return m_user; }
    /// Called when the connection ends, before its queued notifications
    /// are dropped: a notification another thread posts for it afterwards
    /// (having found the record before the end) tells nothing.
    void end() { m_ended = true; }
    bool ended() const { return m_ended; }
    // A callback registered twice is kept twice and told twice. One added later misses the
    // notifications already posted, since each posted task carries the single callback it was made
    // for.
    void add(Handle<ICluster_notification_callback> callback)
    {
        std::lock_guard lock(m_mutex);
        m_callbacks.push_back(std::move(callback));
    }
    // Returns a copy made under the mutex, so the caller can walk the list while another thread
    // adds to it.
    std::vector<Handle<ICluster_notification_callback>> callbacks() const
    {
        std::lock_guard lock(m_mutex);
        return m_callbacks;
    }

private:
    std::string m_user;
    // Atomic because the connection's destructor sets it without a lock while the notification
    // thread may be reading it.
    std::atomic<bool> m_ended{false};
    // Guards m_callbacks. notifyConnections takes it while the scene state's mutex is held, so
    // code holding this one must not go on to take the scene's.
    mutable std::mutex m_mutex;
    std::vector<Handle<ICluster_notification_callback>> m_callbacks;
};

namespace {

/// Tells the callbacks of the connections (of one user, or all when the
/// user is empty) one notification, on the notification thread. Called
/// under the scene state's mutex, which the end of a connection does not
/// take: a connection may end on another thread while this runs, so each
/// task asks its record whether the connection ended before it tells.
void notifyConnections(SceneState& scene, const std::string& user, int slot, bool flag)
{
    // A connection does not sign off from the scene when it ends; its dead entry stays in the list
    // until the next notification drops it here.
    std::erase_if(scene.connections, [](const auto& connection) { return connection.expired(); });
    for (const auto& weak : scene.connections) {
        const auto record = weak.lock();
        if (!record || record->ended() || (!user.empty() && record->user() != user))
            continue;
        for (const auto& callback : record->callbacks()) {
            // The record's address is the key by which the connection's destructor cancels its
            // tasks. Each task also owns a reference to the record, so that address cannot pass to
            // a new record while the task is queued, and the callback's handle keeps the callback
            // alive until then.
            scene.notifications.post(record.get(), [record, callback, slot, flag] {
                if (record->ended())
                    return;
                // The flag matters to cluster_ready alone; the other three callbacks take no
                // argument. Slot 8 arrives through the default branch, as callers pass 5 to 8.
                switch (slot) {
                case 5:
                    callback->application_disconnected();
                    break;
                case 6:
                    callback->cluster_changed();
                    break;
                case 7:
                    callback->cluster_reserved();
                    break;
                default:
                    callback->cluster_ready(flag);
                    break;
                }
            });
        }
    }
}

class SoftwarePackage final : public Object<ISoftware_package>
{
public:
    explicit SoftwarePackage(std::string name) : m_name(std::move(name)) {}
    const char* get_name() const override { return m_name.c_str(); }

private:
    std::string m_name;
};

// A snapshot of one node: it owns a copy of the record, so a later reservation or release does not
// change the holder it reports.
class NodeListItem final : public Object<INode_list_item>
{
public:
    explicit NodeListItem(ClusterNodeRecord node) : m_node(std::move(node)) {}
    const char* get_name() const override { return m_node.name.c_str(); }
    // The scene state marks a free node by an empty holder; here that becomes null.
    const char* get_holder() const override { return m_node.holder.empty() ? nullptr : m_node.holder.c_str(); }

private:
    ClusterNodeRecord m_node;
};

class NodeList final : public Object<INode_list>
{
public:
    explicit NodeList(std::vector<ClusterNodeRecord> nodes) : m_nodes(std::move(nodes)) {}
    std::size_t get_length() const override { return m_nodes.size(); }
    const INode_list_item* get_item(std::size_t index) const override
    {
        // Every call makes a new item with its own copy, which stays usable after the list is
        // gone. An index past the end gives null.
        return index < m_nodes.size() ? new NodeListItem(m_nodes[index]) : nullptr;
    }

private:
    std::vector<ClusterNodeRecord> m_nodes;
};

// One node as seen through a cluster. The name and address are copied from the scene; the index is
// the node's position within the cluster, not in the scene's node list.
class ClusterNode final : public Object<ICluster_node>
{
public:
    ClusterNode(ClusterNodeRecord node, std::string owner, std::size_t index)
        : m_node(std::move(node)), m_owner(std::move(owner)), m_index(static_cast<std::int32_t>(index))
    {
    }
    const char* get_name() const override { return m_node.name.c_str(); }
    const char* get_address() const override { return m_node.address.c_str(); }
    const char* get_owner() const override { return m_owner.c_str(); }
    std::int32_t get_property1() const override { return 8; }
    float get_property2() const override { return 0.25f; }
    std::int32_t get_property3() const override { return 1; }
    const char* get_description() const override { return "rsdk render node"; }
    // Counts from one: the cluster's first node (index 0) reports 1, the second reports 2.
    std::int32_t get_property4() const override { return 1 + m_index; }
    float get_property5() const override { return 0.5f; }
    std::int32_t get_property6() const override { return 16384; }
    std::int32_t get_property7() const override { return 0; }

private:
    ClusterNodeRecord m_node;
    std::string m_owner;
    std::int32_t m_index;
};

// A view of a ClusterRecord that it shares with the scene's cluster map. Releasing the cluster
// removes the map entry, but the record lives on as long as a Cluster refers to it, so the token
// and node count can still be read.
class Cluster final : public Object<ICluster>
{
public:
    Cluster(std::shared_ptr<SceneState> scene, std::shared_ptr<ClusterRecord> record)
        : m_scene(std::move(scene)), m_record(std::move(record))
    {
    }
    const char* get_security_token() const override { return m_record->token.c_str(); }
    bool is_ready() const override
    {
        std::lock_guard lock(m_scene->mutex);
        return m_record->ready;
    }
    std::size_t get_number_of_nodes() const override { return m_record->nodes.size(); }
    // Translates twice: the index selects an entry of the record, and that entry is an index into
    // the scene's nodes. With record entries {0, 2}, index 1 gives scene node 2. Both steps are
    // range-checked, and a miss gives null.
    const ICluster_node* get_node(std::size_t index) const override
    {
        std::lock_guard lock(m_scene->mutex);
        if (index >= m_record->nodes.size() || m_record->nodes[index] >= m_scene->nodes.size())
            return nullptr;
        return new ClusterNode(m_scene->nodes[m_record->nodes[index]], m_record->user, index);
    }

private:
    std::shared_ptr<SceneState> m_scene;
    std::shared_ptr<ClusterRecord> m_record;
};

class ClusterConnection final : public Object<ICluster_connection>
{
public:
    ClusterConnection(std::shared_ptr<SceneState> scene, std::shared_ptr<ClusterConnectionRecord> record)
        : m_scene(std::move(scene)), m_record(std::move(record))
    {
    }
    ~ClusterConnection() override
    {
        // Marking comes before cancelling. A task posted after the cancel still runs but finds the
        // mark; in the reverse order, one posted between the two steps could reach the callbacks.
        // The user's cluster is left alone: clusters are keyed by user, so a later connection of
        // the same user finds it again.
        m_record->end();
        m_scene->notifications.cancel(m_record.get());
    }

    std::size_t get_software_packages_length() const override
    {
        std::lock_guard lock(m_scene->mutex);
        return m_scene->packages.size();
    }
    const ISoftware_package* get_software_package(std::size_t index) const override
    {
        std::lock_guard lock(m_scene->mutex);
        return index < m_scene->packages.size() ? new SoftwarePackage(m_scene->packages[index]) : nullptr;
    }
    const INode_list* get_node_list() const override
    {
        std::lock_guard lock(m_scene->mutex);
        return new NodeList(m_scene->nodes);
    }
    // Reserves the first `count` free nodes for the connection's user. Every test comes before the
    // first change, so a refused reservation leaves the scene as it was and returns null with a
    // code in `error`.
    ICluster* reserve_cluster(std::uint32_t count, const char* package, std::int32_t* error) override
    {
        std::int32_t code = 0;
        ICluster* cluster = nullptr;
        int scripted = 0;
        // A scripted non-zero code replaces the whole operation; a scripted 0 goes on to the real
        // one.
        if (Library::get().takeScript("ICluster_connection::reserve_cluster", scripted) && scripted != 0) {
            code = scripted;
        } else {
            std::lock_guard lock(m_scene->mutex);
            const auto& packages = m_scene->packages;
            std::vector<std::size_t> free;
            // Collects indices, not names: with four nodes of which node 1 is held, `free` becomes
            // {0, 2, 3}.
            for (std::size_t i = 0; i < m_scene->nodes.size(); ++i) {
                if (m_scene->nodes[i].holder.empty())
                    free.push_back(i);
            }
            // The order of the tests decides the code: an unknown package together with a count of
            // 0 gives -4, not -1.
            if (!package || std::find(packages.begin(), packages.end(), package) == packages.end()) {
                code = -4;
            } else if (m_scene->clusters.count(user())) {
                // A user has at most one cluster at a time, whichever of the user's connections
                // reserved it.
                code = -2;
            } else if (count == 0 || count > free.size()) {
                code = -1;
            } else {
                auto record = std::make_shared<ClusterRecord>();
                record->user = user();
                // The serial is raised first, so the token differs for each reservation: user
                // "ann" with the serial at 4 gets "token-ann-5".
                record->token = "token-" + user() + "-" + std::to_string(++m_scene->clusterSerial);
                // Within range because count was checked against free.size(). A count of 2 over
                // {0, 2, 3} takes nodes 0 and 2.
                record->nodes.assign(free.begin(), free.begin() + count);
                for (const std::size_t node : record->nodes)
                    m_scene->nodes[node].holder = user();
                m_scene->clusters[user()] = record;
                cluster = new Cluster(m_scene, record);
                // Posted while the scene mutex is held, as notifyConnections requires, "reserved"
                // before "ready". They go to all live connections of this user, not just the one
                // that made the reservation.
                notifyConnections(*m_scene, user(), 7, true);
                notifyConnections(*m_scene, user(), 8, true);
            }
        }
        if (error)
            *error = code;
        return cluster;
    }
    std::int32_t release_cluster() override
    {
        int scripted = 0;
        if (Library::get().takeScript("ICluster_connection::release_cluster", scripted) && scripted != 0)
            return scripted;
        std::lock_guard lock(m_scene->mutex);
        const auto found = m_scene->clusters.find(user());
        if (found == m_scene->clusters.end())
            return -2;
        // Clearing the holders puts the nodes back among the free ones of the next reservation.
        // This has to come before the erase below, which invalidates `found`.
        for (const std::size_t node : found->second->nodes) {
            if (node < m_scene->nodes.size())
                m_scene->nodes[node].holder.clear();
        }
        m_scene->clusters.erase(found);
        return 0;
    }
    ICluster* get_cluster() const override
    {
        std::lock_guard lock(m_scene->mutex);
        const auto found = m_scene->clusters.find(user());
        // Each call wraps the same record in a new Cluster, so all of them report the same token
        // and nodes. Null means the user has nothing reserved.
        return found == m_scene->clusters.end() ? nullptr : new Cluster(m_scene, found->second);
    }
    std::int32_t add_notification_callback(ICluster_notification_callback* callback) override
    {
        if (!callback)
            return -1;
        // The record keeps its own reference to the callback, apart from the caller's.
        m_record->add(Handle<ICluster_notification_callback>::retained(callback));
        return 0;
    }

private:
    const std::string& user() const { return m_record->user(); }

    std::shared_ptr<SceneState> m_scene;
    std::shared_ptr<ClusterConnectionRecord> m_record;
};

class ClusterManager final : public Object<ICluster_manager>
{
public:
    explicit ClusterManager(std::shared_ptr<SceneState> scene) : m_scene(std::move(scene)) {}

    ICluster_connection* connect(const char* address, const char* user, const char* password,
                                 std::int32_t* error) override
    {
        std::int32_t code = 0;
        ICluster_connection* connection = nullptr;
        int scripted = 0;
        if (Library::get().takeScript("ICluster_manager::connect", scripted) && scripted != 0) {
            code = scripted;
        } else {
            std::lock_guard lock(m_scene->mutex);
            // A null user is mapped to the end iterator, so it is refused below like an unknown
            // account and never used as a key.
            const auto account = user ? m_scene->accounts.find(user) : m_scene->accounts.end();
            // Until an address is configured the manager's is empty and every connect fails with
            // -1, even one to an empty address. The address is judged before the account, so -2
            // implies that the address matched.
            if (!address || m_scene->managerAddress.empty() || m_scene->managerAddress != address) {
                code = -1;
            } else if (account == m_scene->accounts.end() || !password || account->second != password) {
                code = -2;
            } else {
                auto record = std::make_shared<ClusterConnectionRecord>(user);
                // The scene gets a weak entry and the connection the owning reference. The entry
                // must be added first, as the move below empties `record`.
                m_scene->connections.push_back(record);
                connection = new ClusterConnection(m_scene, std::move(record));
            }
        }
        if (error)
            *error = code;
        return connection;
    }

private:
    std::shared_ptr<SceneState> m_scene;
};

} // namespace

IInterface* makeClusterManager(const std::shared_ptr<SdkState>& state)
{
    return new ClusterManager(state->scene);
}

bool sendClusterNotification(SceneState& scene, int slot, bool flag)
{
    // Refuses slots that notifyConnections would otherwise send to its default branch as
    // cluster_ready.
    if (slot < 5 || slot > 8)
        return false;
    std::lock_guard lock(scene.mutex);
    // The empty user selects the connections of all users.
    notifyConnections(scene, std::string(), slot, flag);
    return true;
}

} // namespace rsdk::impl
