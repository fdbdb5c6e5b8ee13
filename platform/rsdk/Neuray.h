#pragma once

// The instance of the renderer SDK stand-in and its version interface.

#include "platform/rsdk/Interface.h"

namespace rsdk {

/// What the factory entry answers when the library cannot serve the
/// interface version the caller was built for.
class IVersion : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Version;

    virtual const char* get_product_name() const = 0;
    virtual const char* get_product_version() const = 0;
};

/// The SDK instance: lifecycle, versions and API components.
class INeuray : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Neuray;

    enum Status : std::int32_t {
        PRE_STARTING = 0,
        STARTING = 1,
        STARTED = 2,
        SHUTTINGDOWN = 3,
        SHUTDOWN = 4,
        FAILURE = 5
    };

    virtual std::uint32_t get_interface_version() const = 0;
    /// "product version, interface version, build, platform".
    virtual const char* get_version() const = 0;
    /// 0 started; -1 unspecified failure; other codes only when scripted.
    virtual std::int32_t start(bool blocking = true) = 0;
    /// 0 shut down; -1 not started; other codes only when scripted.
    virtual std::int32_t shutdown(bool blocking = true) = 0;
    virtual Status get_status() const = 0;
    /// The component of that id (a new reference), or null. The database,
    /// the MDL factory and the MDL APIs exist only while started.
    virtual IInterface* get_api_component(Iid id) const = 0;
};

/// Signature of the library's factory entry, exported as "mi_factory": the
/// instance for `Iid::Neuray` (or null when the library cannot serve it, in
/// which case `Iid::Version` answers the library's version), the test
/// control for `Iid::Control`.
using FactoryEntry = IInterface* (*)(Iid id);

/// The SDK's interface version and product version this program is built
/// for.
inline constexpr std::uint32_t INTERFACE_VERSION = 47;
inline constexpr const char* API_VERSION = "4.1";
inline constexpr const char* PRODUCT_VERSION = "2021.1.6";

} // namespace rsdk
