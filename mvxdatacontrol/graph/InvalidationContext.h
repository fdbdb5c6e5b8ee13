#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QSharedPointer>

#include "data/BaseObject.h"
#include "data/DataPointerBox.h"

namespace Ptv::Core {
class Profiler;
}

namespace Ptv::MVXDataControl {

/// One invalidation pass over node controllers. Its id is the running
/// modification's id, or a new number of the same counter outside any
/// modification, so ids only grow; during an invalidation batch, the
/// batch's id. Lives on the stack of the code that opens the pass. A pass
/// opened anew (not derived from another one) is timed by the registered
/// profiler, if any, under its profiling label.
class InvalidationContext
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    InvalidationContext();
    explicit InvalidationContext(const ObjectBox& origin);
    /// A pass derived from another one (same id) on behalf of an origin.
    InvalidationContext(const InvalidationContext& other, const ObjectBox& origin);
    ~InvalidationContext();
    InvalidationContext(const InvalidationContext&) = delete;
    InvalidationContext& operator=(const InvalidationContext&) = delete;

    std::uint64_t getId() const { return m_id; }
    Ptv::Data::BaseObject* getOrigin() const { return m_origin.get(); }
    const ObjectBox& getOriginBox() const { return m_origin; }
    /// The "preferences/graph/enableInContextEdition" preference as it read
    /// when the pass opened; false while no `SettingsComponent` is
    /// registered.
    bool isInContextEdition() const { return m_inContextEdition; }
    bool isProfiled() const { return m_profiled; }

    /// Whether the pass concerns what is rendered for the object shown
    /// through the nodes: always without a live origin; for a graph origin,
    /// when the first node (or the object) lies in that graph; for a node
    /// origin, when it is one of the nodes.
    bool concerns(const ObjectBox& object, const std::vector<ObjectBox>& nodes) const;

    /// The name of the pass's profiler measurement: "Invalidation (", the
    /// id in decimal, ")".
    std::string getProfilingLabel() const;

    /// A pass id: the running modification's id or a new counter value.
    static std::uint64_t nextId();

private:
    static bool readInContextEdition();
    /// Starts the measurement of a profiled pass when a profiler is
    /// registered.
    void startMeasure();

    std::uint64_t m_id;
    ObjectBox m_origin;
    bool m_inContextEdition = false;
    bool m_profiled = true;
    /// The profiler timing the pass (null when none is).
    QSharedPointer<Ptv::Core::Profiler> m_profiler;
};

} // namespace Ptv::MVXDataControl
