#pragma once

// Remote rendering in the renderer SDK stand-in: the bridge client, bridge
// sessions, the cluster manager with its connections and clusters, and the
// network proxy. Nothing goes over a network: a cluster manager is simulated
// by the stand-in and set up by the control (`IControl::configure_cluster_manager`
// and the calls after it). The callbacks the program implements are called
// from the stand-in's worker thread, never from inside one of these calls.
// A callback may call back in (take itself off, let go of the session, the
// connection or the instance); its exception stops on that thread, is
// logged as an error ("MAIN") to the receiving logger, and the thread goes
// on with the next callback.

#include "platform/rsdk/Interface.h"

#include <cstddef>

namespace rsdk {

/// The bridge client component: where the bridge server is and the token of
/// its sessions.
class IBridge_client : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::BridgeClient;

    /// 0 accepted (kept with trailing '/' characters removed); -1 null;
    /// other codes only when scripted ("IBridge_client::set_application_url").
    virtual std::int32_t set_application_url(const char* url) = 0;
    /// Null until set.
    virtual const char* get_application_url() const = 0;
    /// 0 accepted; -1 null; other codes only when scripted
    /// ("IBridge_client::set_security_token").
    virtual std::int32_t set_security_token(const char* token) = 0;
    virtual const char* get_security_token() const = 0;
    /// "rsdk bridge client 1.0".
    virtual const char* get_client_info() const = 0;
};

/// Told the state of a bridge session: 1 connected, 3 failed.
class IClient_session_state_callback : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ClientSessionStateCallback;

    virtual void session_state_callback(std::int32_t state) = 0;
};

/// Told the course of a bandwidth measurement.
class IClient_measure_bandwidth_callback : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ClientMeasureBandwidthCallback;

    virtual void progress_callback(std::uint64_t value, std::uint64_t count) = 0;
    virtual void result_callback(std::uint64_t bytes, double seconds) = 0;
    virtual void error_callback(std::int32_t code) = 0;
};

/// A bridge session.
class IClient_session : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ClientSession;

    /// The callback is told 1 when the session's URL is not empty, its
    /// token is the token of a reserved cluster and the bridge is reachable
    /// (`IControl::set_bridge_reachable`), else 3. 0; -1 null.
    virtual std::int32_t add_session_state_callback(IClient_session_state_callback* callback) = 0;
    /// Drops the callback; a call of it in progress is waited for. 0; -1
    /// not added.
    virtual std::int32_t remove_session_state_callback(IClient_session_state_callback* callback) = 0;
    /// Measures the bandwidth: progress (500, 1000), then the result 1000
    /// bytes in 0.5 seconds on a connected session, else the error 1; a
    /// code scripted as "IClient_session::measure_bandwidth" goes to the
    /// error callback instead. 0 started; -1 null callback.
    virtual std::int32_t measure_bandwidth(IClient_measure_bandwidth_callback* callback, std::uint64_t start,
                                           std::uint64_t chunk, std::uint64_t count) = 0;
};

/// The bridge session component.
class IClient_session_factory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ClientSessionFactory;

    /// A session (a new reference); null for a null or empty URL or a null
    /// token.
    virtual IClient_session* open_session(const char* url, const char* token) = 0;
};

/// Told the changes of a cluster-manager connection.
class ICluster_notification_callback : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ClusterNotificationCallback;

    /// The manager dropped the connection.
    virtual void application_disconnected() = 0;
    /// The clusters of the manager changed.
    virtual void cluster_changed() = 0;
    /// A cluster of the connection's user was reserved.
    virtual void cluster_reserved() = 0;
    /// The cluster became (or stopped being) fully started.
    virtual void cluster_ready(bool ready) = 0;
};

class ISoftware_package : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::SoftwarePackage;
    virtual const char* get_name() const = 0;
};

class INode_list_item : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::NodeListItem;
    virtual const char* get_name() const = 0;
    /// The user whose cluster holds the node, null when free.
    virtual const char* get_holder() const = 0;
};

/// The nodes of a cluster manager.
class INode_list : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::NodeList;
    virtual std::size_t get_length() const = 0;
    /// A new reference, null past the end.
    virtual const INode_list_item* get_item(std::size_t index) const = 0;
};

/// A node of a reserved cluster; the properties are numbers of the
/// simulation (1: 8 threads, 2: load 0.25, 3: 1 GPU, 4: 1 to the index of
/// the node, 5: 0.5, 6: 16384, 7: 0).
class ICluster_node : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ClusterNode;
    virtual const char* get_name() const = 0;
    /// Host, optionally ":" and a port.
    virtual const char* get_address() const = 0;
    /// The user of the cluster.
    virtual const char* get_owner() const = 0;
    virtual std::int32_t get_property1() const = 0;
    virtual float get_property2() const = 0;
    virtual std::int32_t get_property3() const = 0;
    virtual const char* get_description() const = 0;
    virtual std::int32_t get_property4() const = 0;
    virtual float get_property5() const = 0;
    virtual std::int32_t get_property6() const = 0;
    virtual std::int32_t get_property7() const = 0;
};

/// A reserved cluster.
class ICluster : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Cluster;
    /// The token of the cluster's bridge sessions.
    virtual const char* get_security_token() const = 0;
    virtual bool is_ready() const = 0;
    virtual std::size_t get_number_of_nodes() const = 0;
    /// A new reference, null past the end.
    virtual const ICluster_node* get_node(std::size_t index) const = 0;
};

/// A connection to the cluster manager for one user.
class ICluster_connection : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ClusterConnection;

    virtual std::size_t get_software_packages_length() const = 0;
    /// A new reference, null past the end.
    virtual const ISoftware_package* get_software_package(std::size_t index) const = 0;
    /// The manager's nodes (a new reference).
    virtual const INode_list* get_node_list() const = 0;
    /// A cluster of `count` free nodes for the package (a new reference),
    /// null with the code in `error`: -1 not enough free nodes (or a count
    /// of 0); -2 the user has a cluster already; -3 only when scripted
    /// ("ICluster_connection::reserve_cluster"); -4 a package the manager
    /// does not offer. The connections of the user are then told
    /// `cluster_reserved` and `cluster_ready(true)`.
    virtual ICluster* reserve_cluster(std::uint32_t count, const char* package, std::int32_t* error) = 0;
    /// 0 released; -2 no cluster of the user; -1 only when scripted
    /// ("ICluster_connection::release_cluster").
    virtual std::int32_t release_cluster() = 0;
    /// The user's cluster (a new reference), null for none.
    virtual ICluster* get_cluster() const = 0;
    /// Keeps a reference of the callback until the connection goes. 0; -1
    /// null.
    virtual std::int32_t add_notification_callback(ICluster_notification_callback* callback) = 0;
};

/// The cluster-manager component.
class ICluster_manager : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ClusterManager;

    /// A connection (a new reference); null with the code in `error`: -1
    /// not the manager's address; -2 unknown user or wrong password; other
    /// codes only when scripted ("ICluster_manager::connect").
    virtual ICluster_connection* connect(const char* address, const char* user, const char* password,
                                         std::int32_t* error) = 0;
};

/// The network proxy component.
class IProxy_configuration : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ProxyConfiguration;

    /// 0 set (null: no proxy); other codes only when scripted
    /// ("IProxy_configuration::set_proxy_address").
    virtual std::int32_t set_proxy_address(const char* address) = 0;
    virtual const char* get_proxy_address() const = 0;
    /// 0 set (two nulls: no authentication); -1 one null; other codes only
    /// when scripted ("IProxy_configuration::set_proxy_authentication").
    virtual std::int32_t set_proxy_authentication(const char* user, const char* password) = 0;
    virtual const char* get_proxy_user() const = 0;
    virtual bool has_proxy_authentication() const = 0;
};

} // namespace rsdk
